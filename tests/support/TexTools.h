// Real TeX Live runs for end-to-end tests: compile a LaTeX source, read what
// dvitype and tftopl say about the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zerevuviv::test {

// Writes `source` as <dir>/<name>.tex, runs latex on it in `dir` (twice when
// `twice`), and returns the DVI file's path; empty (with the log in `log`)
// when TeX failed.
std::string CompileLatex(const std::string& dir, const std::string& name, const std::string& source,
                         std::string* log = nullptr, bool twice = false);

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

struct TfmFacts {
  std::uint32_t checksum = 0;
  double designSizePoints = 0;
  bool ok = false;
};

// The checksum and design size of a TeX font's TFM file, from tftopl.
TfmFacts RunTftopl(const std::string& fontName);

}  // namespace zerevuviv::test
