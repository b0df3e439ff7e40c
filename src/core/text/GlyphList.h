// PostScript glyph names as text, after the Adobe Glyph List
// (glyphlist.txt) and TeX Live's additions for TeX's own names
// (texglyphlist.txt): "/adieresis" is "ä", "/f_i" and "/fi" are "fi",
// "/uni4E2D" is "中".
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <unordered_map>

namespace zerevuviv {

class TGlyphList {
 public:
  // Lines "name;XXXX" or "name;XXXX YYYY" (a sequence) or "name;XXXX,YYYY"
  // (alternatives: the first counts); "#" comments. A name read before
  // keeps its first text.
  void Read(std::istream& lines);

  // The UTF-8 text of a glyph name: a suffix after "." is dropped, "_"
  // joins the parts of a ligature, "uniXXXX..." and "uXXXX" to "uXXXXXX"
  // name characters directly; ligature characters give their letters and
  // private-use characters count as unknown. None when a part is unknown.
  std::optional<std::string> Text(const std::string& glyphName) const;

 private:
  std::optional<std::string> PartText(const std::string& part) const;
  std::unordered_map<std::string, std::u32string> names_;
};

// TeX Live's texglyphlist.txt, then glyphlist.txt, found through kpathsea
// and read once; empty when neither is there.
const TGlyphList& TexLiveGlyphList();

// UTF-8 of one character.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace zerevuviv
