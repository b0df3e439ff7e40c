// The lines of dvips's font map files (psfonts.map, ps2pk.map) that tell
// how a TeX font is drawn from a Type 1 font: the font file, the encoding
// it is re-encoded with, and the slant or extension made in PostScript:
//   ec-lmr17 LMRoman17-Regular " enclmec ReEncodeFont " <lm-ec.enc <lmr17.pfb
//   pbkdo8r URWBookmanL-DemiBold " .167 SlantFont TeXBase1Encoding ReEncodeFont " <8r.enc <ubkd8a.pfb
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zerevuviv {

struct TPsFontEntry {
  std::string texName;       // the first field: the TFM name
  std::string psName;        // the PostScript name; empty when the line gives none
  std::string fontFile;      // .pfb or .pfa; empty when the line names none
  std::string encodingFile;  // .enc; empty: the font's own encoding
  std::string encodingName;  // the word before ReEncodeFont; empty when absent
  std::string slant, extend; // the numbers before SlantFont and ExtendFont, empty when absent

  // The numbers as a transformation takes them: 0 and 1 when absent.
  double SlantValue() const;
  double ExtendValue() const;
};

// The entry of map line `line` for whatever font it names; none for a
// comment, a blank line, or a line with a value that cannot be passed on as
// it stands (an unterminated quote, a file name starting with "-" or with
// bytes outside printable ASCII, a slant or extension that is no plain
// number).
std::optional<TPsFontEntry> ParsePsMapLine(const std::string& line);
// The same, when the line is for `name`; none for another font.
std::optional<TPsFontEntry> ParsePsMapLine(const std::string& line, const std::string& name);

// The lines of map files by TeX name. A name given twice keeps its last
// line, as dvips and mktexpk take it.
class TPsFontMap {
 public:
  void Read(std::istream& lines);
  // Reads each file that opens, in order; one that does not is passed over.
  void ReadFiles(const std::vector<std::string>& paths);
  const TPsFontEntry* Find(const std::string& texName) const;
  bool Empty() const { return entries_.empty(); }

 private:
  std::unordered_map<std::string, TPsFontEntry> entries_;
};

class TTexFontFinder;
// TeX Live's psfonts.map (updmap's map of every Type 1 font), found through
// `fonts`; an empty map when there is none.
TPsFontMap ReadTexLiveFontMap(TTexFontFinder& fonts);

// The last entry for `name` in the map files, read in the order given (as
// mktexpk takes the last of the lines it finds); none when none has one.
std::optional<TPsFontEntry> FindPsFontEntry(const std::vector<std::string>& mapFiles, const std::string& name);

}  // namespace zerevuviv
