#include "fonts/PkFont.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

#include "base/DocumentError.h"
#include "base/Messenger.h"
#include "fonts/FontLoading.h"
#include "fonts/PkGenerator.h"
#include "fonts/PkRaster.h"
#include "fonts/TfmWidth.h"
#include "options/NumberParsing.h"
#include "platform/FileAccess.h"
#include "platform/PrintableText.h"
#include "platform/TexFontFinder.h"

namespace zerevuviv {

namespace {

const TMessage InvalidPkFile("非法PK文件", "Invalid PK file");
const TMessage InvalidPkId("非法PK文件", "Invalid PK id");
const TMessage InvalidPkCommand("非法PK命令", "Invalid PK command.");
const TMessage UndefinedCharacters("有字符没定义", "undefined character(s) found");
const TMessage CharacterTooBig("字符太大", "Character too big!");

// PK commands (flag bytes 240 and up; below them a flag starts a character packet).
namespace pk_op {
constexpr std::uint8_t Xxx1 = 240, Xxx4 = 243, Yyy = 244, Post = 245, NoOp = 246, Pre = 247;
constexpr std::uint8_t Id = 89;  // identification byte after pre
}  // namespace pk_op

constexpr std::uint32_t MaxPacketLength = 65535;  // raster lengths are 16-bit
// A glyph may be at most this many times its font's design size, plus a
// margin for small sizes (large delimiters reach about three times; 64 leaves
// room for fonts of pictures).
constexpr double GlyphSizeFactor = 64, GlyphSizeMargin = 256;

TMessage CannotLoad(const std::string& path) {
  return FormatPair("字库文件\"%s\"打开失败", "Cannot load \"%s\"", path.c_str());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<TPkPacket> ReadPkPacketHeader(TByteReader& in, std::uint8_t flag) {
  TPkPacket packet;
  packet.dynF = flag >> 4;
  packet.blackFirst = (flag & 8) != 0;
  const int form = flag & 7;
  if (form <= 3) {
    const std::int64_t pl = in.ReadByte();
    packet.code = in.ReadByte();
    packet.tfm = in.ReadSigned(3);
    in.Skip(1);
    packet.width = in.ReadByte();
    packet.height = in.ReadByte();
    packet.hoff = std::int16_t(in.ReadSigned(1));
    packet.voff = std::int16_t(in.ReadSigned(1));
    packet.rasterLength = (form & 3) * 256 + pl - 8;
  } else if (form <= 6) {
    // Nonzero low bits extend the length beyond 16 bits.
    if ((form & 3) != 0) return std::nullopt;
    const std::int64_t pl = in.ReadUnsigned(2);
    packet.code = in.ReadByte();
    packet.tfm = in.ReadSigned(3);
    in.Skip(2);
    packet.width = std::uint16_t(in.ReadUnsigned(2));
    packet.height = std::uint16_t(in.ReadUnsigned(2));
    packet.hoff = std::int16_t(in.ReadSigned(2));
    packet.voff = std::int16_t(in.ReadSigned(2));
    packet.rasterLength = pl - 13;
  } else {
    const std::int64_t pl = in.ReadUnsigned(4);
    if (pl > MaxPacketLength) return std::nullopt;
    packet.code = std::uint8_t(in.ReadUnsigned(4));
    packet.tfm = in.ReadSigned(4);
    in.Skip(8);
    packet.width = std::uint16_t(in.ReadUnsigned(4));
    packet.height = std::uint16_t(in.ReadUnsigned(4));
    packet.hoff = std::int16_t(std::uint16_t(in.ReadUnsigned(4)));
    packet.voff = std::int16_t(std::uint16_t(in.ReadUnsigned(4)));
    packet.rasterLength = pl - 28;
  }
  packet.rasterStart = in.Position();
  return packet;
}

namespace {

TPkPacket ReadPacketHeader(const TDocumentFonts& document, std::uint8_t flag) {
  const std::optional<TPkPacket> packet = ReadPkPacketHeader(document.Loader.PkReader, flag);
  if (!packet) DocumentError(document.failure, CharacterTooBig);
  return *packet;
}

// Records where font `font`'s glyphs come from: the file just opened.
std::string NoteOpenedPath(const TDocumentFonts& document, std::size_t font) {
  if (document.Fonts.PkPaths.size() < document.Fonts.PkFonts.size()) document.Fonts.PkPaths.resize(document.Fonts.PkFonts.size());
  document.Fonts.PkPaths[font] = document.Loader.PkReader.OpenedPath();
  if (document.Fonts.PkSources.size() < document.Fonts.PkFonts.size())
    document.Fonts.PkSources.resize(document.Fonts.PkFonts.size(), TPkFontSource::None);
  document.Fonts.PkSources[font] = TPkFontSource::PkFile;
  return document.Loader.PkReader.OpenedPath();
}

// Finds and opens the font's file at dpi - 1, dpi, dpi + 1 (the template,
// then TeX Live's trees), running the generator once per LoadFonts when none
// exists. The path actually opened.
std::string OpenPkFile(const TDocumentFonts& document, std::size_t font, int dpi) {
  const std::string& name = document.Fonts.PkFonts[font].name;
  const std::string& expandedTemplate = document.Loader.ExpandedPkTemplate;
  if (!IsSafePkFontName(name) || FindDpiPlace(expandedTemplate) == std::string::npos)
    DocumentError(document.failure, CannotLoad(PkFilePath(expandedTemplate, dpi, name)));
  for (;;) {
    std::string path;
    for (int r = dpi - 1; r <= dpi + 1; ++r) {
      path = PkFilePath(expandedTemplate, r, name);
      if (document.Loader.PkReader.Open(path)) return NoteOpenedPath(document, font);
    }
    // The files that mktexpk, xdvi and dvips left in TeX Live's trees.
    for (int r = dpi - 1; document.Settings.TexFonts && r <= dpi + 1; ++r) {
      const std::string texLive = document.Settings.TexFonts->FindPk(name, r);
      if (!texLive.empty() && document.Loader.PkReader.Open(texLive)) return NoteOpenedPath(document, font);
    }
    if (document.Loader.GeneratorRun) DocumentError(document.failure, CannotLoad(path));
    document.Loader.GeneratorRun = true;
    if (RunPkGenerator(document) != 0) DocumentError(document.failure, TMessage());
  }
}

// Decodes the needed glyphs of one open PK file into the font's records.
class TPkFileReader {
 public:
  TPkFileReader(const TDocumentFonts& document, std::size_t font, std::string path)
      : document_(document),
        in_(document.Loader.PkReader),
        path_(std::move(path)),
        font_(font),
        begin_(document.Fonts.PkGlyphs.Begin(font)),
        count_(document.Fonts.PkGlyphs.CountOf(font)),
        advances_(document, font) {
    for (std::uint32_t k = 0; k < count_; ++k) loaded_ += !Record(k).bitmap.empty();
  }

  void Read() {
    ReadPreamble();
    for (;;) {
      const std::uint8_t flag = in_.ReadByte();
      if (flag < pk_op::Xxx1) {
        LoadCharacter(ReadPacketHeader(document_, flag));
        if (loaded_ == count_) break;  // the rest of the file is not read
      } else if (!Command(flag)) {
        return;
      }
    }
    in_.Close();
  }

 private:
  TPkGlyph& Record(std::uint32_t k) { return document_.Fonts.PkGlyphs.glyphs[begin_ + k]; }
  [[noreturn]] void Reject(const TMessage& text) { RejectPkFile(document_, path_, text); }

  // No-ops, then pre, the id, the comment, the design size, the checksum and
  // the pixels per point.
  void ReadPreamble() {
    std::uint8_t byte = in_.ReadByte();
    while (byte == pk_op::NoOp) byte = in_.ReadByte();
    if (byte != pk_op::Pre) Reject(InvalidPkFile);
    if (in_.ReadByte() != pk_op::Id) Reject(InvalidPkId);
    in_.Skip(in_.ReadByte());
    in_.Skip(4);
    checksum_ = std::uint32_t(in_.ReadUnsigned(4));
    in_.Skip(8);
    WarnOfChecksumMismatch();
  }

  // Both checksums set and different: the file may be of another version
  // of the font. Said as TeX's drivers say it; the file is used and kept.
  void WarnOfChecksumMismatch() const {
    const TPkFontDef& def = document_.Fonts.PkFonts[font_];
    if (def.checksum == 0 || checksum_ == 0 || def.checksum == checksum_) return;
    const std::string shown = PrintableText(path_);
    document_.messenger.Warn(FormatPair("字库%s的校验和不符 (\"%s\")", "checksum mismatch in font %s (\"%s\")",
                                        PrintableText(def.name).c_str(), shown.c_str()),
                             false);
  }

  void BlankMissingCharacters() {
    for (std::uint32_t k = 0; k < count_; ++k) {
      TPkGlyph& record = Record(k);
      if (!record.bitmap.empty()) continue;
      ReserveGlyphBuffer(document_.Loader, document_.Settings, 1);
      document_.Loader.GlyphBuffer[0] = 0;
      record.bitmap = CopyGlyph(document_.Loader, document_.Settings, 1, 1);
      record.width = record.height = 1;
      record.hoff = record.voff = 0;
      record.advance = 0;
    }
    loaded_ = count_;
    const std::string shown = PrintableText(path_);
    document_.messenger.ShowError(TMessage(Format("%s.\n\"%s\"", UndefinedCharacters.chinese.c_str(), shown.c_str()),
                                           Format("%s.\n\"%s\"", UndefinedCharacters.english.c_str(), shown.c_str())));
  }

  // A command other than a character packet; false after post.
  bool Command(std::uint8_t flag) {
    if (flag <= pk_op::Xxx4) {
      in_.Skip(in_.ReadUnsigned(flag - pk_op::Xxx1 + 1));
    } else if (flag == pk_op::Yyy) {
      in_.Skip(4);
    } else if (flag == pk_op::Post) {
      in_.Close();
      // A file read to its end without a fault is sound whatever the
      // checksums say: the characters it lacks are blank, and it is kept.
      if (loaded_ < count_) BlankMissingCharacters();
      return false;
    } else if (flag != pk_op::NoOp) {
      Reject(InvalidPkCommand);
    }
    return true;
  }

  // The record for `code` still without a bitmap, searched from where the
  // last one was found and wrapping around once; -1 when there is none.
  std::int64_t FindNeeded(std::uint8_t code) {
    for (std::uint32_t step = 0; step < count_; ++step) {
      const std::uint32_t k = (next_ + step) % count_;
      if (Record(k).code == code && Record(k).bitmap.empty()) return k;
    }
    return -1;
  }

  void LoadCharacter(const TPkPacket& packet) {
    // A negative length would seek backwards and could loop for ever.
    if (packet.rasterLength < 0) Reject(InvalidPkFile);
    const std::int64_t rasterEnd = packet.rasterStart + packet.rasterLength;
    const std::int64_t found = FindNeeded(packet.code);
    if (found < 0) {
      in_.Seek(rasterEnd);
      return;
    }
    next_ = std::uint32_t(found);
    RefuseOversizedGlyph(packet);
    const int width = std::max<int>(packet.width, 1);
    const int height = std::max<int>(packet.height, 1);
    ReserveGlyphBuffer(document_.Loader, document_.Settings,
                       std::max(GlyphBytes(width, height), GlyphBytes(height, width)));
    int error = 0;
    if (packet.width > 0 && packet.height > 0) {
      error = UnpackPkRaster(in_, std::uint16_t(packet.rasterLength), packet.dynF, packet.blackFirst, packet.width,
                             packet.height, document_.Loader.GlyphBuffer.data());
    } else {
      std::memset(document_.Loader.GlyphBuffer.data(), 0, GlyphBytes(width, height));
    }
    in_.Seek(rasterEnd);
    TPkGlyph& record = Record(next_);
    record.bitmap = CopyGlyph(document_.Loader, document_.Settings, width, height);
    record.width = std::uint16_t(width);
    record.height = std::uint16_t(height);
    record.hoff = packet.hoff;
    record.voff = packet.voff;
    record.advance = advances_.Advance(packet.tfm);
    if (error != 0)
      Reject(FormatPair("字库数据错, 错误码=%d", "failed to unpack the character. Error code=%d", error));
    ++loaded_;
  }

  // A glyph many times the font's own size at this resolution is no glyph a
  // page could need; its bitmap could take gigabytes. The file is kept.
  void RefuseOversizedGlyph(const TPkPacket& packet) {
    const TPkFontDef& def = document_.Fonts.PkFonts[font_];
    const double designInches = double(def.designSize) * double(document_.File.Num) / double(document_.File.Den) / 254000.0;
    const double limit = GlyphSizeFactor * designInches *
                             FontDpi(document_.Fonts.PkFonts[font_], document_.File.Mag, document_.options.ResX) +
                         GlyphSizeMargin;
    if (packet.width <= limit && packet.height <= limit) return;
    in_.Close();
    const std::string shown = PrintableText(path_);
    DocumentError(document_.failure,
                  FormatPair("字符%d (字库文件\"%s\") 有%dx%d点, 远大于该字库在此分辨率下的大小",
                             "Character %d of \"%s\" is %dx%d pixels, far larger than its font at this "
                             "resolution",
                             int(packet.code), shown.c_str(), int(packet.width), int(packet.height)));
  }

  const TDocumentFonts& document_;
  TByteReader& in_;
  const std::string path_;
  const std::size_t font_;
  const std::uint32_t begin_, count_;  // the font's records in PkGlyphs
  const TAdvanceScale advances_;
  std::uint32_t next_ = 0;             // where the next search starts
  std::uint32_t loaded_ = 0;           // records with a bitmap
  std::uint32_t checksum_ = 0;         // the file's, from its preamble
};

}  // namespace

TAdvanceScale::TAdvanceScale(const TDocumentFonts& document, std::size_t font)
    : texUnit_(document.File.Num == TexDviNum && document.File.Den == TexDviDen),
      scale_(document.Fonts.PkFonts[font].scale),
      factor_(double(document.Fonts.PkFonts[font].scale) / 1048576.0 / 65536.0 / 72.27 * 100000.0 * 2.54 *
              double(document.File.Den) / double(document.File.Num)) {}

std::int32_t TAdvanceScale::Advance(std::int32_t tfmWidth) const {
  if (texUnit_)
    if (const std::optional<std::int32_t> width = ScaleTfmWidth(tfmWidth, scale_)) return *width;
  return RoundLong(double(tfmWidth) * factor_);
}

bool IsSafePkFontName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string PkFilePath(const std::string& expandedTemplate, int dpi, const std::string& name) {
  return ExpandPkTemplate(expandedTemplate, dpi) + "/" + name + ".PK";
}

bool LiesInPkTree(const std::string& expandedTemplate, const std::string& path) {
  const std::size_t place = FindDpiPlace(expandedTemplate);
  const std::size_t slash = path.rfind('/');
  if (place == std::string::npos || slash == std::string::npos) return false;
  if (!IsSafePkFontName(path.substr(slash + 1))) return false;
  const std::string dir = path.substr(0, slash);
  const std::string prefix = expandedTemplate.substr(0, place);
  const std::string suffix = expandedTemplate.substr(place + 2);
  if (dir.size() <= prefix.size() + suffix.size()) return false;
  if (dir.compare(0, prefix.size(), prefix) != 0) return false;
  if (dir.compare(dir.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  std::string dpi = dir.substr(prefix.size(), dir.size() - prefix.size() - suffix.size());
  if (dpi[0] == '-') dpi.erase(0, 1);
  return !dpi.empty() && std::all_of(dpi.begin(), dpi.end(), IsDigit);
}

void RejectPkFile(const TDocumentFonts& document, const std::string& path, const TMessage& text) {
  document.Loader.PkReader.Close();
  const bool deleted = LiesInPkTree(document.Loader.ExpandedPkTemplate, path) && DeleteFile(path);
  // The frame is English in both languages.
  auto notice = [&](const std::string& reason) {
    return deleted ? Format("%s.\n\"%s\" deleted.\nPlease reopen the DVI file.", reason.c_str(), path.c_str())
                   : Format("%s.\n\"%s\"", reason.c_str(), path.c_str());
  };
  DocumentError(document.failure, TMessage(notice(text.chinese), notice(text.english)));
}

void LoadPkFont(const TDocumentFonts& document, std::size_t font) {
  if (font >= document.Fonts.PkGlyphs.FontCount() || document.Fonts.PkGlyphs.CountOf(font) == 0) return;
  const std::int16_t dpi = FontDpi(document.Fonts.PkFonts[font], document.File.Mag, document.options.ResX);
  TakeBackPkGlyphs(document, font);
  const auto begin = document.Fonts.PkGlyphs.glyphs.begin() + document.Fonts.PkGlyphs.Begin(font);
  const auto end = document.Fonts.PkGlyphs.glyphs.begin() + document.Fonts.PkGlyphs.End(font);
  if (std::all_of(begin, end, [](const TPkGlyph& record) { return !record.bitmap.empty(); })) return;
  const std::string path = OpenPkFile(document, font, dpi);
  try {
    TPkFileReader(document, font, path).Read();
  } catch (const TEndOfData& truncated) {
    RejectPkFile(document, path, truncated.message);
  }
}

}  // namespace zerevuviv
