/*
 * Turns the definition text into a file name and scale for each slot, then uses that table to open
 * outline fonts and to size their glyphs. ReadSlotFonts stores the parsed table in the document's
 * settings and at once works out a cell size for each pair of slot and Chinese font, so CcFonts
 * must be filled before it runs. OpenSlotFont and SlotGlyphSize read the same table later; the
 * size comes from a TrueType cell where there is one and from the slot's scale otherwise.
 */
#include "fonts/SlotFonts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <cstdio>

#include "base/DocumentError.h"
#include "fonts/TrueTypeGlyphs.h"
#include "options/NumberParsing.h"
#include "platform/FileAccess.h"

namespace zerevuviv {

namespace {

const char* const DefinitionFileName = "ccfonts.def";
constexpr int MaxExponent = 9999;  // beyond this every scale is out of range anyway

// Reads the text as "%s %lf" reads a stream: words and numbers after white
// space; `atEnd` once a read has met the end of the text.
class TDefinitionScanner {
 public:
  // Keeps a reference, so the text must outlive the scanner.
  explicit TDefinitionScanner(const std::string& text) : text_(text) {}

  bool AtEnd() const { return atEnd_; }

  bool Word(std::string& word) {
    SkipBlanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
    NoteEnd();
    word = text_.substr(start, pos_ - start);
    return !word.empty();
  }

  // A decimal number with optional sign, fraction and exponent. A token
  // that does not start as one consumes nothing.
  bool Number(double& value) {
    // Blanks stay consumed even when the read fails; only the token itself is left for the next
    // Word.
    SkipBlanks();
    NoteEnd();
    std::size_t p = pos_;
    const bool negative = p < text_.size() && text_[p] == '-';
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) ++p;
    const std::size_t run = p;
    int digits = 0;
    bool point = false;
    // Stops at a second point: "1.2.3" yields 1.2 and leaves ".3" to be read as the next word.
    for (; p < text_.size(); ++p) {
      if (IsDigit(text_[p]))
        ++digits;
      else if (text_[p] == '.' && !point)
        point = true;
      else
        break;
    }
    if (digits == 0) return false;
    double magnitude = 0;
    if (!DecimalValue(text_.data() + run, text_.data() + p, magnitude)) return false;
    p = Exponent(p, magnitude);
    pos_ = p;
    NoteEnd();
    value = negative ? -magnitude : magnitude;
    return true;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }
  void NoteEnd() {
    if (pos_ >= text_.size()) atEnd_ = true;
  }
  // An exponent counts only with at least one digit; returns the position after it.
  std::size_t Exponent(std::size_t p, double& magnitude) const {
    // Returning `p` unchanged leaves the letter unread: "1.5e" gives 1.5 and the next word starts
    // at "e".
    if (p >= text_.size() || (text_[p] != 'e' && text_[p] != 'E')) return p;
    std::size_t q = p + 1;
    const bool negative = q < text_.size() && text_[q] == '-';
    if (q < text_.size() && (text_[q] == '-' || text_[q] == '+')) ++q;
    if (q >= text_.size() || !IsDigit(text_[q])) return p;
    int exponent = 0;
    // The cap is applied at each digit, so the int never goes above 9999 * 10 + 9 however long the
    // digit run is.
    for (; q < text_.size() && IsDigit(text_[q]); ++q) exponent = std::min(exponent * 10 + (text_[q] - '0'), MaxExponent);
    magnitude *= std::pow(10.0, negative ? -exponent : exponent);
    return q;
  }

  const std::string& text_;
  std::size_t pos_ = 0;
  bool atEnd_ = false;
};

// ccfonts.def names 53 files in a line each.
constexpr std::int64_t MaxDefinitionFileBytes = 1 << 20;

// A name from the definition file stays inside FontDir.
bool IsPlainFileName(const std::string& name) {
  // Refuses ".." anywhere, so a name such as "a..b" is turned down too.
  return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

void FillSlotCellSizes(const TDocumentFonts& document) {
  const std::size_t fonts = document.Fonts.CcFonts.size();
  // One row of `fonts` cells per slot: with 5 fonts, slot 2 and font 3 are at index 2 * 5 + 3 =
  // 13. Readers must use the same stride.
  document.Fonts.SlotCellSizes.assign(ZitiSlotCount * fonts, TCellSize());
  for (int s = 0; s < ZitiSlotCount; ++s) {
    for (std::size_t f = 0; f < fonts; ++f) {
      const TGlyphSize size =
          SlotGlyphSize(document.Settings, s, document.Fonts.CcFonts[f].width, document.Fonts.CcFonts[f].height);
      document.Fonts.SlotCellSizes[std::size_t(s) * fonts + f] = {std::int16_t(size.width), std::int16_t(size.height)};
    }
  }
}

}  // namespace

// Word and Number share one position, so a bad pair shifts what follows. From "a 1.2 b c 1.5",
// slot 0 gets "a" at 12000, slot 1 reads "b", fails on "c" and stays empty, and slot 2 gets "c" at
// 15000.
TSlotFontTable ParseSlotFonts(const std::string& text) {
  TSlotFontTable table;
  TDefinitionScanner scanner(text);
  for (TSlotFont& slot : table) {
    // Reset before either `continue`, so slots past the end of the text or with a bad pair hold
    // the defaults.
    slot = TSlotFont();
    if (scanner.AtEnd()) continue;
    std::string word;
    double value = 0;
    if (!scanner.Word(word) || !scanner.Number(value)) continue;
    if (word != UnassignedSlotName) slot.fileName = word.substr(0, SlotFontNameLength);
    // The strict bounds keep the result between 5000 and 20000, which fits 16 bits. Infinity or
    // NaN from a huge exponent fails the comparison and leaves the default scale.
    if (value > 0.5 && value < 2.0) slot.scale = std::int16_t(value * SlotFontUnitScale + 0.5);
  }
  return table;
}

void ReadSlotFonts(const TDocumentFonts& document) {
  const std::string path = SlotFontDir(document.options) + DefinitionFileName;
  std::vector<std::uint8_t> bytes;
  std::int64_t size = 0;
  const TWholeFileRead read = ReadWholeFile(path, MaxDefinitionFileBytes, bytes, &size);
  // Tested ahead of the general failure, so that an oversized file is not reported as missing.
  if (read == TWholeFileRead::TooLarge) DocumentError(document.failure, FileTooLargeMessage(path, size, MaxDefinitionFileBytes));
  if (read != TWholeFileRead::Read)
    DocumentError(document.failure, FormatPair("找不到文件\"%s\".", "**Error : file \"%s\" not found.", path.c_str()));
  // The table has to be stored first: FillSlotCellSizes reads the scales back through the
  // settings.
  document.Settings.SlotFonts = ParseSlotFonts(std::string(bytes.begin(), bytes.end()));
  FillSlotCellSizes(document);
}

std::string SlotFontDir(const TViewerOptions& options) {
  std::string dir = options.FontDir;
  AppendDirSeparator(dir);
  return dir;
}

// "paper.dvi" gives "paper.PZ", while "v1.2/paper" gives "v1.2/paper.PZ" because its last dot
// comes before the separator.
std::string UserFontPath(const std::string& documentName) {
  const std::size_t dot = documentName.rfind('.');
  const std::size_t separator = documentName.find_last_of("/\\");
  // A "." in a directory name is no extension.
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return documentName + ".PZ";
  return documentName.substr(0, dot) + ".PZ";
}

void OpenSlotFont(const TDocumentFonts& document, int slot) {
  // A user font that does not open is no error; slot 0 then goes on to its defined file like the
  // others, and messages name only that file.
  if (slot == 0 && document.Loader.OutlineFont.Open(UserFontPath(document.File.FileName)) == 0) return;
  const std::string& name = document.Settings.SlotFonts[std::size_t(slot)].fileName;
  if (name.empty())
    DocumentError(document.failure, FormatPair("字库没定义 (ziti=%c).", "Undefined font (ziti=%c).", '@' + slot / 2));
  const std::string dir = SlotFontDir(document.options);
  // A name that could lead out of FontDir is never passed to Open; it is reported with the file
  // error code instead.
  const int e = IsPlainFileName(name) ? document.Loader.OutlineFont.Open(dir + name) : outline_error::File;
  if (e != 0)
    DocumentError(document.failure,
                  FormatPair("FONTDRV: 字库\"%s%s\"打开失败, 错误码=%d.",
                             "FONTDRV: cannot open font \"%s%s\", error code=%d.", dir.c_str(), name.c_str(), e));
}

TGlyphSize SlotGlyphSize(const TFontSettings& settings, int slot, int width, int height) {
  // Two slots share a ziti, slots 4 and 5 both being ziti 2, so both get the same TrueType cell
  // and their own scales are ignored.
  if (const std::optional<TCellSize> cell = TrueTypeCell(settings, slot / 2, width, height))
    return TGlyphSize{std::max<int>(cell->width, 1), std::max<int>(cell->height, 1)};
  const std::int32_t scale = settings.SlotFonts[std::size_t(slot)].scale;
  // Sizes are 16-bit: a huge cell scaled up keeps the largest one.
  auto scaled = [scale](int length) {
    // Adding half the unit rounds to the nearest pixel: length 24 at scale 12000 gives (288000 +
    // 5000) / 10000 = 29.
    const std::int32_t value = (std::int32_t(length) * scale + 5000) / 10000;
    return int(std::clamp<std::int32_t>(value, 1, std::numeric_limits<std::int16_t>::max()));
  };
  return TGlyphSize{scaled(width), scaled(height)};
}

// The returned function refers to `settings`, so they must outlive it; it sees later changes to
// scales and faces.
TSlotGlyphSize SlotGlyphSizeOf(const TFontSettings& settings) {
  return [&settings](int slot, int width, int height) { return SlotGlyphSize(settings, slot, width, height); };
}

}  // namespace zerevuviv
