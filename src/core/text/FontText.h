// What each character of a document's fonts says as text: for every PK
// (and base) font the UTF-8 text of its 256 codes and its word space, for
// the Chinese fonts the characters of the GB2312 positions. Made once per
// document version, then only read (by any thread).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/FontTables.h"

namespace zerevuviv {

class TTexFontFinder;

// The replacement character, for codes no table names.
constexpr const char* ReplacementText = "\xEF\xBF\xBD";

struct TFontText {
  // Per code: its text; nullopt-like: `defined` false gives U+FFFD.
  std::array<std::string, 256> texts;
  std::array<bool, 256> defined{};
  std::int32_t space = 0;  // DVI units: the font's interword space
  // A math extension font (OMX): its operators and delimiters stand
  // centred on the math axis, wherever TeX put their baseline.
  bool onMathAxis = false;
  const char* Text(int code) const { return defined[std::size_t(code)] ? texts[std::size_t(code)].c_str() : ReplacementText; }
};

// The text of ordinary font `name` used at `scale` (DVI units), in this
// order: the METAFONT encoding of its family, a CJK package Unicode subfont
// (TeX Live's Unicode.sfd), the encoding of its psfonts.map line (the .enc
// file or the font's own), else U+FFFD for every code. The space is the
// TFM file's (parameter 2), or a third of the quad or of `scale` where the
// font has none (math fonts).
TFontText MakeFontText(const std::string& name, std::int32_t scale, TTexFontFinder& finder);

struct TDocumentFontText {
  std::vector<TFontText> pkFonts;  // by PkFonts index
  std::vector<char32_t> gb2312;    // by GB2312 sequence number (row 1 cell 1 = 0); 0: none
};

// The texts of every font of `fonts`.
std::shared_ptr<const TDocumentFontText> MakeDocumentFontText(const TFontTables& fonts, TTexFontFinder& finder);

}  // namespace zerevuviv
