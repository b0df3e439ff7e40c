#include "text/TextPage.h"

#include <algorithm>
#include <cmath>

#include "text/AccentComposition.h"
#include "text/GlyphList.h"

namespace zerevuviv {

namespace {

// A character box reaches this share of its font's size above the baseline
// and below it, whatever its ink, so that the boxes of a line line up.
constexpr double AscentShare = 0.75, DescentShare = 0.25;
// A gap between characters is a word space when wider than this share of
// the font's space: TeX shrinks a space to two thirds at most, and kerns
// stay below a quarter of it.
constexpr double WordSpaceShare = 0.4;
// A character stays on the line when its baseline is within this share of
// the larger font size (sub- and superscripts), and it does not go back
// further than that size.
constexpr double SameLineShare = 0.45;
// The space of a Chinese font, for the gaps between its characters: half
// its size.
constexpr double ChineseSpaceShare = 0.5;
// The large operators and delimiters of a math extension font, which TeX
// centres on the math axis, belong to the line whose axis (a quarter of the
// size above its baseline) passes through their middle.
constexpr double AxisShare = 0.25;

// One character as the display list places it, in DVI order.
struct TPlacedChar {
  std::string text;
  TTextBox ink;
  double origin = 0;   // font pixels: the reference point's column
  double advance = 0;  // font pixels
  int baseline = 0;    // row
  double size = 0;     // font pixels: the font's size
  double space = 0;    // font pixels: the font's word space
};

TTextBox InkBox(const TDisplayItem& item) {
  return {item.x, item.y, item.x + item.width, item.y + item.height};
}

// The PkFonts index of glyph record `index`: the font whose range holds it.
std::size_t FontOfGlyph(const TPkGlyphTable& table, std::uint32_t index) {
  const auto after = std::upper_bound(table.start.begin(), table.start.end(), index);
  return std::size_t(after - table.start.begin()) - 1;
}

bool PlacePkChar(const TDisplayItem& item, const TFontTables& fonts, const TDviFile& file,
                 const TDocumentFontText& texts, TPlacedChar& out) {
  const TPkGlyphTable& table = fonts.PkGlyphs;
  if (item.ref >= table.glyphs.size() || table.start.empty()) return false;
  const std::size_t font = FontOfGlyph(table, item.ref);
  if (font >= texts.pkFonts.size() || font >= fonts.PkFonts.size()) return false;
  const TPkGlyph& glyph = table.glyphs[item.ref];
  const TFontText& text = texts.pkFonts[font];
  out.text = text.Text(glyph.code);
  out.ink = InkBox(item);
  out.origin = item.x + glyph.hoff;
  out.advance = glyph.advance * file.PixelsPerUnitX;
  out.baseline = item.y + item.base;
  out.size = fonts.PkFonts[font].scale * file.PixelsPerUnitY;
  out.space = text.space * file.PixelsPerUnitX;
  if (text.onMathAxis) out.baseline = int(std::lround(item.y + item.height / 2.0 + AxisShare * out.size));
  return true;
}

bool PlaceHanzi(const TDisplayItem& item, const TFontTables& fonts, const TDviFile& file,
                const TDocumentFontText& texts, TPlacedChar& out) {
  const int slot = HanziRefSlot(item.ref);
  const std::uint32_t index = HanziRefIndex(item.ref);
  if (slot >= int(fonts.ZitiSlots.size()) || index >= fonts.ZitiSlots[std::size_t(slot)].glyphs.size()) return false;
  const TCjkGlyph& glyph = fonts.ZitiSlots[std::size_t(slot)].glyphs[index];
  if (glyph.sizeIndex >= fonts.CcFonts.size()) return false;
  const TCcFontDef& nominal = fonts.CcFonts[glyph.sizeIndex];
  // Slot 0 is the document's own user font: its characters are its own.
  const int sequence = GbSequenceNumber(slot, glyph.code);
  const char32_t c = slot == 0 || sequence < 0 || std::size_t(sequence) >= texts.gb2312.size()
                         ? 0 : texts.gb2312[std::size_t(sequence)];
  out.text.clear();
  if (c == 0)
    out.text = ReplacementText;
  else
    AppendUtf8(out.text, c);
  out.ink = InkBox(item);
  out.origin = item.x + (item.width - nominal.width + 1) / 2;
  out.advance = nominal.designSize * file.PixelsPerUnitX;
  out.baseline = item.y + item.base;
  out.size = nominal.designSize * file.PixelsPerUnitY;
  out.space = out.size * ChineseSpaceShare;
  return true;
}

std::vector<TPlacedChar> PlacedChars(const TDisplayList& items, const TFontTables& fonts, const TDviFile& file,
                                     const TDocumentFontText& texts) {
  std::vector<TPlacedChar> placed;
  TPlacedChar c;
  for (const TDisplayItem& item : items) {
    bool ok = false;
    if (item.type == TItemType::PkChar)
      ok = PlacePkChar(item, fonts, file, texts, c);
    else if (item.type == TItemType::Hanzi)
      ok = PlaceHanzi(item, fonts, file, texts, c);
    if (ok && !c.text.empty()) placed.push_back(c);
  }
  return placed;
}

// Whether accent `accent` stands over (or under) character `base`: the
// middle of its ink inside the other's advance.
bool Covers(const TPlacedChar& accent, const TPlacedChar& base) {
  const double middle = (accent.ink.left + accent.ink.right) / 2.0;
  const double right = base.origin + std::max(base.advance, double(base.ink.right - base.ink.left));
  return middle >= base.origin && middle <= right;
}

// TeX's \accent sets the accent character over the letter, before it; a
// cedilla is often set after. Such a pair becomes one character.
void ComposeAccents(std::vector<TPlacedChar>& chars) {
  std::vector<TPlacedChar> out;
  out.reserve(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    TPlacedChar& c = chars[i];
    if (IsSpacingAccent(c.text)) {
      if (i + 1 < chars.size() && Covers(c, chars[i + 1])) {
        if (auto composed = ComposeAccent(chars[i + 1].text, c.text)) {
          chars[i + 1].text = std::move(*composed);
          continue;
        }
      }
      if (!out.empty() && Covers(c, out.back())) {
        if (auto composed = ComposeAccent(out.back().text, c.text)) {
          out.back().text = std::move(*composed);
          continue;
        }
      }
    }
    out.push_back(std::move(c));
  }
  chars = std::move(out);
}

TTextBox CharBox(const TPlacedChar& c) {
  TTextBox box;
  box.left = int(std::floor(c.origin));
  box.right = int(std::ceil(c.origin + c.advance));
  if (box.right <= box.left) {
    box.left = c.ink.left;
    box.right = c.ink.right;
  }
  box.top = c.baseline - int(std::lround(c.size * AscentShare));
  box.bottom = c.baseline + int(std::lround(c.size * DescentShare)) + 1;
  return box;
}

// A run of characters in DVI order on one baseline.
struct TRun {
  std::vector<TPlacedChar> chars;
  int baseline = 0;
  double left = 0;
};

bool JoinsRun(const TRun& run, const TPlacedChar& c) {
  const TPlacedChar& last = run.chars.back();
  const double size = std::max(last.size, c.size);
  return std::abs(c.baseline - run.baseline) <= SameLineShare * size && c.origin >= last.origin - size;
}

double RunRight(const TRun& run) {
  double right = run.left;
  for (const TPlacedChar& c : run.chars) right = std::max(right, c.origin + c.advance);
  return right;
}

// Runs on one baseline side by side, as a line breaks into runs around the
// limits of a display operator: one line, left to right.
bool SameLine(const TRun& line, const TRun& run) {
  const double size = std::max(line.chars.front().size, run.chars.front().size);
  if (std::abs(run.baseline - line.baseline) > SameLineShare * size) return false;
  return run.left >= RunRight(line) - 1 || RunRight(run) <= line.left + 1;
}

void AppendRun(TRun& line, TRun& run) {
  if (run.left < line.left) {
    std::swap(line.chars, run.chars);
    line.left = run.left;
  }
  line.chars.insert(line.chars.end(), std::make_move_iterator(run.chars.begin()), std::make_move_iterator(run.chars.end()));
}

// The characters in lines, in reading order: top to bottom, then left to right.
std::vector<TRun> Lines(std::vector<TPlacedChar> chars) {
  std::vector<TRun> runs;
  for (TPlacedChar& c : chars) {
    if (runs.empty() || !JoinsRun(runs.back(), c)) {
      runs.emplace_back();
      runs.back().baseline = c.baseline;
      runs.back().left = c.origin;
    }
    runs.back().chars.push_back(std::move(c));
  }
  std::stable_sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) {
    return a.baseline != b.baseline ? a.baseline < b.baseline : a.left < b.left;
  });
  std::vector<TRun> lines;
  for (TRun& run : runs) {
    if (!lines.empty() && SameLine(lines.back(), run))
      AppendRun(lines.back(), run);
    else
      lines.push_back(std::move(run));
  }
  return lines;
}

int CharacterClass(char32_t c) {
  if (IsChineseCharacter(c)) return 1;
  if ((c < 0x80 && std::isalnum(int(c))) || (c >= 0xC0 && c < 0x2000 && c != 0xD7 && c != 0xF7)) return 0;
  return 2;
}

}  // namespace

void TTextBox::Unite(const TTextBox& other) {
  if (other.Empty()) return;
  if (Empty()) {
    *this = other;
    return;
  }
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

char32_t FirstCharacter(const std::string& utf8) {
  const std::u32string chars = DecodeUtf8(utf8.substr(0, 4));
  return chars.empty() ? 0 : chars[0];
}

std::u32string DecodeUtf8(const std::string& utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = length > 0 && i + std::size_t(length) <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
      valid = (next >> 6) == 2;
      c = c << 6 | (next & 0x3F);
    }
    out += valid ? c : char32_t(0xFFFD);
    i += valid ? std::size_t(length) : 1;
  }
  return out;
}

bool IsChineseCharacter(char32_t c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF) ||
         (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
}

TTextPage MakeTextPage(const TDisplayList& items, const TFontTables& fonts, const TDviFile& file,
                       const TDocumentFontText& texts) {
  std::vector<TPlacedChar> placed = PlacedChars(items, fonts, file, texts);
  ComposeAccents(placed);
  TTextPage page;
  page.chars.reserve(placed.size());
  for (TRun& run : Lines(std::move(placed))) {
    TTextLine line;
    line.first = page.chars.size();
    const TPlacedChar* previous = nullptr;
    for (TPlacedChar& c : run.chars) {
      TTextChar out;
      out.box = CharBox(c);
      if (previous) {
        const double gap = c.origin - (previous->origin + previous->advance);
        out.spaceBefore = gap > WordSpaceShare * previous->space;
      }
      out.text = std::move(c.text);
      line.box.Unite(out.box);
      page.chars.push_back(std::move(out));
      previous = &c;
    }
    line.end = page.chars.size();
    page.lines.push_back(line);
  }
  return page;
}

std::size_t TTextPage::LineOf(std::size_t index) const {
  const auto after = std::upper_bound(lines.begin(), lines.end(), index,
                                      [](std::size_t i, const TTextLine& line) { return i < line.first; });
  return after == lines.begin() ? 0 : std::size_t(after - lines.begin()) - 1;
}

std::string TTextPage::Text(std::size_t first, std::size_t end) const {
  std::string out;
  end = std::min(end, chars.size());
  std::size_t line = first < end ? LineOf(first) : 0;
  for (std::size_t i = first; i < end; ++i) {
    if (i > first) {
      if (i >= lines[line].end) {
        while (i >= lines[line].end) ++line;
        out += '\n';
      } else if (chars[i].spaceBefore) {
        out += ' ';
      }
    }
    out += chars[i].text;
  }
  return out;
}

std::optional<std::size_t> TTextPage::CharAt(int x, int y) const {
  if (lines.empty()) return std::nullopt;
  // Distance of a point from a box along one axis: 0 inside.
  auto distance = [](int v, int low, int high) { return v < low ? low - v : v >= high ? v - high + 1 : 0; };
  std::size_t best = 0;
  long bestScore = -1;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const TTextBox& box = lines[k].box;
    const long score = long(distance(y, box.top, box.bottom)) * 65536 + distance(x, box.left, box.right);
    if (bestScore < 0 || score < bestScore) {
      bestScore = score;
      best = k;
    }
  }
  const TTextLine& line = lines[best];
  std::size_t nearest = line.first;
  int nearestDistance = -1;
  for (std::size_t i = line.first; i < line.end; ++i) {
    const int d = distance(x, chars[i].box.left, chars[i].box.right);
    if (nearestDistance < 0 || d < nearestDistance) {
      nearestDistance = d;
      nearest = i;
    }
  }
  return nearest;
}

std::pair<std::size_t, std::size_t> TTextPage::WordAt(std::size_t index) const {
  if (index >= chars.size()) return {index, index};
  const TTextLine& line = lines[LineOf(index)];
  const int kind = CharacterClass(FirstCharacter(chars[index].text));
  std::size_t first = index, end = index + 1;
  while (first > line.first && !chars[first].spaceBefore &&
         CharacterClass(FirstCharacter(chars[first - 1].text)) == kind)
    --first;
  while (end < line.end && !chars[end].spaceBefore && CharacterClass(FirstCharacter(chars[end].text)) == kind) ++end;
  return {first, end};
}

std::vector<TTextBox> TTextPage::Boxes(std::size_t first, std::size_t end) const {
  std::vector<TTextBox> boxes;
  end = std::min(end, chars.size());
  std::size_t line = chars.size();
  for (std::size_t i = first; i < end; ++i) {
    const std::size_t at = LineOf(i);
    if (at != line) {
      boxes.emplace_back();
      line = at;
    }
    boxes.back().Unite(chars[i].box);
  }
  return boxes;
}

}  // namespace zerevuviv
