// Real TeX Live runs for end-to-end tests: compile a LaTeX source, read what
// dvitype and tftopl say about the result.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zerevuviv::test {

// Writes `source` as <dir>/<name>.tex, runs latex on it in `dir` (twice when
// `twice`), and returns the DVI file's path; empty (with the log in `log`)
// when TeX failed.
std::string CompileLatex(const std::string& dir, const std::string& name, const std::string& source,
                         std::string* log = nullptr, bool twice = false);

// The same with latex's own options (-synctex=1, -src-specials) before the
// file name, latex run `runs` times.
std::string CompileLatexWith(const std::string& dir, const std::string& name, const std::string& source,
                             const std::vector<std::string>& latexOptions, int runs, std::string* log = nullptr);

struct DvitypePage {
  std::int64_t offset = 0;
  std::int32_t count0 = 0;
};
struct DvitypeFont {
  std::uint32_t number = 0;
  std::string name;
  std::int64_t scale = 0;  // DVI units
};
struct DvitypeReport {
  std::vector<DvitypePage> pages;  // in file order
  std::vector<DvitypeFont> fonts;  // as the postamble lists them
  bool ok = false;
};

DvitypeReport RunDvitype(const std::string& dviPath);

// The DVI unit (num / den, 10^-7 m) and the magnification of the preamble.
struct DvitypeUnits {
  std::uint32_t num = 0, den = 0, mag = 0;
  bool ok = false;
};
DvitypeUnits RunDvitypeUnits(const std::string& dviPath);

struct TfmFacts {
  std::uint32_t checksum = 0;
  double designSizePoints = 0;
  std::map<int, double> widths;  // by code, in design sizes as tftopl prints them (six decimals)
  bool ok = false;
};

// The checksum, design size and character widths of a TeX font's TFM file,
// from tftopl.
TfmFacts RunTftopl(const std::string& fontName);

// One character as pktype prints it, decoded into rows of '*' (ink) and '.'.
struct PktypeGlyph {
  int code = 0;
  int width = 0, height = 0;
  int hoff = 0, voff = 0;
  std::int64_t tfmWidth = 0;
  std::vector<std::string> rows;
};
struct PktypeReport {
  std::vector<PktypeGlyph> glyphs;
  std::string error;  // empty when pktype ran and its output was understood
};

// What pktype prints of a PK file's preamble and of each character's
// metrics, without the rasters.
struct PktypeMetrics {
  std::string comment;          // the preamble's, as ps2pk's "lmr17 rendered at 17.280000 points"
  std::int64_t designSize = 0;  // points x 2^20
  std::uint32_t checksum = 0;
  struct Character {
    int code = 0;
    std::int64_t tfmWidth = 0;  // design size x 2^20
    std::int64_t dx = 0;        // escapement, pixels x 2^16
    int width = 0, height = 0;  // of the bitmap, in pixels
  };
  std::vector<Character> characters;
  std::string error;  // empty when pktype ran and its output was understood
};
PktypeMetrics RunPktypeMetrics(const std::string& pkPath, const std::string& fontName, int dpi);

// Runs pktype on a PK file (copied to kpathsea's name <font>.<dpi>pk in a
// scratch directory first) and decodes its run lists: black runs bare, white
// runs in parentheses, repeat counts in brackets.
PktypeReport RunPktype(const std::string& pkPath, const std::string& fontName, int dpi);

// What dvitype reports about the characters of a page: the DVI position
// before each set/put command and the font in force.
struct DvitypeChar {
  std::int32_t h = 0, v = 0;  // DVI units
  int font = 0;               // DVI font number
  int code = 0;
  std::int32_t width = 0;     // what a set command adds to h (DVI units): dvitype's char_width
};
// The characters of every page, in order (dvitype at output level 4).
std::vector<std::vector<DvitypeChar>> RunDvitypeCharacters(const std::string& dviPath);

// The specials of every page, in order, with the DVI position at each
// (dvitype at output level 4).
struct DvitypeSpecial {
  std::int32_t h = 0, v = 0;  // DVI units
  std::string text;
};
std::vector<std::vector<DvitypeSpecial>> RunDvitypeSpecials(const std::string& dviPath);

}  // namespace zerevuviv::test
