// The lines of dvips's font map files (psfonts.map, ps2pk.map) that tell
// how a TeX font is drawn from a Type 1 font: the font file, the encoding
// it is re-encoded with, and the slant or extension made in PostScript:
//   ec-lmr17 LMRoman17-Regular " enclmec ReEncodeFont " <lm-ec.enc <lmr17.pfb
//   pbkdo8r URWBookmanL-DemiBold " .167 SlantFont TeXBase1Encoding ReEncodeFont " <8r.enc <ubkd8a.pfb
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zerevuviv {

struct TPsFontEntry {
  std::string fontFile;      // .pfb or .pfa; empty when the line names none
  std::string encodingFile;  // .enc; empty: the font's own encoding
  std::string slant, extend; // the numbers before SlantFont and ExtendFont, empty when absent
};

// The entry when `line` is a map line for `name`; none for a comment,
// another font, or a line with a value that cannot be passed on as it
// stands (an unterminated quote, a file name starting with "-", a slant or
// extension that is no plain number).
std::optional<TPsFontEntry> ParsePsMapLine(const std::string& line, const std::string& name);

// The last entry for `name` in the map files, read in the order given (as
// mktexpk takes the last of the lines it finds); none when none has one.
std::optional<TPsFontEntry> FindPsFontEntry(const std::vector<std::string>& mapFiles, const std::string& name);

}  // namespace zerevuviv
