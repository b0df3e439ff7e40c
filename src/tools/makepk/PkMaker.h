// Makes one PK file inside a private scratch tree (working directory,
// TEXMFVAR, TMPDIR and the destination all in it), so that nothing is
// written into the user's TeX trees, and moves it into the PK tree of the
// viewer. Metafont fonts (and whatever else TeX Live can convert) are made
// by TeX Live's mktexpk; Type 1 fonts of the map files by ps2pk, run here
// at the font's design size and given its TFM file's metrics.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MetafontModes.h"
#include "fonts/PsFontMap.h"
#include "fonts/TfmMetrics.h"
#include "messages/Message.h"

namespace zerevuviv {

struct TMadeFont {
  bool made = false;
  std::string pkFile;  // in the scratch tree, when made
  TMessage problem;    // why not, when not made
  std::string details; // the last lines the program wrote, when it failed quietly
};

// The TeX Live programs makepk runs; an empty path for one that is missing.
struct TTexLiveTools {
  std::string mktexpk, mktexmf, kpsewhich, ps2pk;
  static TTexLiveTools OnPath();
};

// A font that ps2pk draws: a Type 1 font of the map files without a
// metafont source, with the metrics TeX set it with.
struct TTypeOneFont {
  TPsFontEntry map;  // its fontFile is set
  TTfmMetrics metrics;
};

class TPkMaker {
 public:
  // `quiet` sends the programs' output into a log of which only the end is
  // shown after a failure.
  TPkMaker(TTexLiveTools tools, bool quiet, int timeoutSeconds = 600);
  ~TPkMaker();
  TPkMaker(const TPkMaker&) = delete;
  TPkMaker& operator=(const TPkMaker&) = delete;

  // Creates the scratch tree; false (with `problem`) when it cannot.
  bool Prepare(TMessage& problem);

  // The font when ps2pk is to draw it, decided as mktexpk decides (a
  // metafont source, found or made by mktexmf, comes first); none for a
  // font mktexpk makes, or with `problem` set when a Type 1 font cannot be
  // made (no TFM file, no ps2pk). `name` must be a harmless file name.
  std::optional<TTypeOneFont> TypeOneFontOf(const std::string& name, TMessage& problem);

  // With mktexpk, by metafont in `mode` or another converter of TeX Live's.
  TMadeFont Make(const std::string& name, int dpi, const TMetafontMode& mode);
  // With ps2pk at the font's design size and `dpi`.
  TMadeFont MakeTypeOne(const std::string& name, int dpi, int baseDpi, const TTypeOneFont& font);

 private:
  std::vector<std::string> Environment() const;
  // The empty directory a program writes the PK file into.
  std::string FreshDestination() const;
  // One program in the scratch tree; -1 for an fd leaves the output where
  // RunChild puts it.
  TChildResult Run(const std::vector<std::string>& argv, int outputFd, int errorFd) const;
  // A program whose output is the log when quiet, makepk's stderr otherwise.
  TChildResult RunLogged(const std::vector<std::string>& argv) const;
  // What a run of `program` that should have written `produced` made.
  TMadeFont Collect(const char* program, const TChildResult& result, const std::string& produced) const;
  std::string Tail() const;
  // The paths kpsewhich prints for `arguments`, one a line.
  std::vector<std::string> Lookup(const std::vector<std::string>& arguments) const;
  bool HasMetafontSource(const std::string& name) const;

  TTexLiveTools tools_;
  bool quiet_;
  int timeoutSeconds_;
  std::string scratch_;  // empty until prepared
  std::optional<std::vector<std::string>> mapFiles_;  // once looked up
};

// Copies `source` into `target` (creating its directories) under a temporary
// name in the same directory and renames it, so that the viewer never sees a
// half-written file; then removes `source`. false with `problem` on failure.
bool InstallPkFile(const std::string& source, const std::string& target, TMessage& problem);

}  // namespace zerevuviv
