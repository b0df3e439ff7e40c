#include "fonts/VirtualFonts.h"

#include <algorithm>
#include <cstdio>

#include "base/DocumentError.h"
#include "fonts/FontLoading.h"
#include "fonts/PkFont.h"
#include "platform/FileAccess.h"
#include "platform/TexFontFinder.h"

namespace zerevuviv {

namespace {

// Whether the font has a PK file where the loader will look for one.
bool HasPkFile(const TDocumentFonts& document, const std::string& expandedTemplate, std::size_t font) {
  const std::string& name = document.Fonts.PkFonts[font].name;
  const int dpi = FontDpi(document.Fonts.PkFonts[font], document.File.Mag, document.options.ResX);
  // The template first at all three resolutions, as the loader looks: asking
  // TeX Live's trees is far dearer and is needed only when the template has
  // no file at all.
  if (FindDpiPlace(expandedTemplate) != std::string::npos)
    for (int r = dpi - 1; r <= dpi + 1; ++r)
      if (!ResolveFileName(PkFilePath(expandedTemplate, r, name)).empty()) return true;
  for (int r = dpi - 1; r <= dpi + 1; ++r)
    if (!document.Settings.TexFonts->FindPk(name, r).empty()) return true;
  return false;
}

// The PkFonts index of a local font at its size in this document: an entry
// of the same name and sizes, or a new base font.
int BaseFontIndex(const TDocumentFonts& document, const TPkFontDef& base) {
  for (std::size_t f = 0; f < document.Fonts.PkFonts.size(); ++f) {
    const TPkFontDef& known = document.Fonts.PkFonts[f];
    if (known.name == base.name && known.scale == base.scale && known.designSize == base.designSize) return int(f);
  }
  if (document.Fonts.PkFonts.size() >= MaxDocumentFonts)
    DocumentError(document.failure, FormatPair("虚拟字库引入的字库超过%d个", "Virtual fonts bring in more than %d fonts",
                                               int(MaxDocumentFonts)));
  document.Fonts.PkFonts.push_back(base);
  document.Fonts.PkFonts.back().lookedUp = false;
  return int(document.Fonts.PkFonts.size() - 1);
}

void ReadDocumentVirtualFont(const TDocumentFonts& document, std::size_t font, const std::string& path) {
  TDocumentVirtualFont entry;
  entry.path = path;
  std::vector<std::uint8_t> bytes;
  std::int64_t fileSize = 0;
  switch (ReadWholeFile(path, MaxVfFileBytes, bytes, &fileSize)) {
    case TWholeFileRead::Read:
      break;
    case TWholeFileRead::TooLarge:
      DocumentError(document.failure, FileTooLargeMessage(path, fileSize, MaxVfFileBytes));
    default:
      DocumentError(document.failure,
                    FormatPair("虚拟字库文件\"%s\"打开失败", "Cannot load virtual font \"%s\"", path.c_str()));
  }
  std::optional<TMessage> problem = ReadVirtualFont(bytes, entry.font);
  if (!problem && entry.font.designSize == 0)
    problem = TMessage("非法虚拟字库文件(设计尺寸为0)", "Invalid VF file (design size 0)");
  if (problem)
    DocumentError(document.failure, TMessage(Format("%s: %s", path.c_str(), problem->chinese.c_str()),
                                             Format("%s: %s", path.c_str(), problem->english.c_str())));
  // Local sizes are fix_words of the size at which the virtual font is used.
  const std::int64_t size = document.Fonts.PkFonts[font].scale;
  const std::int64_t designSize = document.Fonts.PkFonts[font].designSize;
  for (const TVfLocalFont& local : entry.font.localFonts) {
    TPkFontDef base;
    base.checksum = local.checksum;
    base.scale = std::int32_t(std::uint64_t(local.scale) * std::uint64_t(size) >> 20);
    base.designSize = std::int32_t(std::int64_t(local.designSize) * designSize / entry.font.designSize);
    base.name = local.name;
    base.definedBy = int(font);
    entry.localFonts.push_back(BaseFontIndex(document, base));
  }
  document.Fonts.PkFonts[font].virtualFont = int(document.Fonts.VirtualFonts.size());
  document.Fonts.VirtualFonts.push_back(std::move(entry));
}

[[noreturn]] void TooDeep(const TDocumentFonts& document, std::size_t font) {
  DocumentError(document.failure, FormatPair("虚拟字库\"%s\"嵌套太深或引用自身",
                                             "Virtual font \"%s\" nests too deeply or refers to itself",
                                             document.Fonts.PkFonts[font].name.c_str()));
}

// Depth-first over the virtual fonts: a font met again while its own local
// fonts are being walked is a loop.
class TNestingCheck {
 public:
  explicit TNestingCheck(const TDocumentFonts& document)
      : document_(document), depth_(document.Fonts.PkFonts.size(), Unvisited) {}

  int Depth(std::size_t font, int level) {
    if (!IsVirtualFont(document_.Fonts, font)) return 0;
    if (depth_[font] == InProgress || level > MaxVirtualFontDepth) TooDeep(document_, font);
    if (depth_[font] != Unvisited) return depth_[font];
    depth_[font] = InProgress;
    int deepest = 0;
    const std::vector<int> locals = document_.Fonts.VirtualFonts[std::size_t(document_.Fonts.PkFonts[font].virtualFont)].localFonts;
    for (int local : locals) deepest = std::max(deepest, Depth(std::size_t(local), level + 1));
    depth_[font] = deepest + 1;
    if (depth_[font] > MaxVirtualFontDepth) TooDeep(document_, font);
    return depth_[font];
  }

 private:
  static constexpr int Unvisited = -1, InProgress = -2;
  const TDocumentFonts& document_;
  std::vector<int> depth_;
};


// The VF file of `name`, asked of TeX Live's search once per document.
std::string VfFileOf(const TDocumentFonts& document, const std::string& name) {
  const auto known = document.Fonts.VfFiles.find(name);
  if (known != document.Fonts.VfFiles.end()) return known->second;
  const std::string path = document.Settings.TexFonts->FindVf(name);
  document.Fonts.VfFiles.emplace(name, path);
  return path;
}

// Reads the VF file of `font` when it has no PK file but one.
void LookUpFont(const TDocumentFonts& document, const std::string& expandedTemplate, std::size_t font) {
  const std::string name = document.Fonts.PkFonts[font].name;
  if (!IsSafePkFontName(name)) return;
  // A PK file of the name comes before the VF file; the VF look-up is the
  // cheaper one and most fonts have neither, so it is asked first.
  const std::string path = VfFileOf(document, name);
  if (!path.empty() && !HasPkFile(document, expandedTemplate, font)) ReadDocumentVirtualFont(document, font, path);
}

}  // namespace

void LoadVirtualFonts(const TDocumentFonts& document) {
  if (!document.Settings.TexFonts) return;
  const std::string expandedTemplate = ExpandedPkTemplateOf(document.options.PkPathTemplate);
  // The document's own fonts; the base fonts they bring in wait for a packet.
  for (std::size_t f = 0; f < document.Fonts.DviPkFontCount; ++f) LookUpFont(document, expandedTemplate, f);
  TNestingCheck check(document);
  for (std::size_t f = 0; f < document.Fonts.DviPkFontCount; ++f) check.Depth(f, 0);
}

void LookUpBaseFont(const TDocumentFonts& document, std::size_t font) {
  if (font >= document.Fonts.PkFonts.size() || document.Fonts.PkFonts[font].lookedUp) return;
  document.Fonts.PkFonts[font].lookedUp = true;
  if (!document.Settings.TexFonts) return;
  if (++document.Fonts.BaseFontLookups > MaxBaseFontLookups)
    DocumentError(document.failure, FormatPair("虚拟字库使用的字库超过%d个", "Virtual fonts use more than %d fonts",
                                               int(MaxBaseFontLookups)));
  LookUpFont(document, ExpandedPkTemplateOf(document.options.PkPathTemplate), font);
  // The prescan marks the characters of fonts found meanwhile too.
  if (!document.Fonts.PkUsedMaps.empty()) document.Fonts.PkUsedMaps.resize(document.Fonts.PkFonts.size());
}

}  // namespace zerevuviv
