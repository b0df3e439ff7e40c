// Makes one PK file with TeX Live's mktexpk inside a private scratch tree
// (working directory, TEXMFVAR, TMPDIR and --destdir all in it), so that
// nothing is written into the user's TeX trees, and moves it into the PK
// tree of the viewer.
#pragma once

#include <string>

#include "MetafontModes.h"
#include "messages/Message.h"

namespace zerevuviv {

struct TMadeFont {
  bool made = false;
  std::string pkFile;  // in the scratch tree, when made
  TMessage problem;    // why not, when not made
  std::string details; // the last lines mktexpk wrote, when it failed quietly
};

class TPkMaker {
 public:
  // `mktexpk` is the generator's path; `quiet` sends its output into a log
  // of which only the end is shown after a failure.
  TPkMaker(std::string mktexpk, bool quiet, int timeoutSeconds = 600);
  ~TPkMaker();
  TPkMaker(const TPkMaker&) = delete;
  TPkMaker& operator=(const TPkMaker&) = delete;

  // Creates the scratch tree; false (with `problem`) when it cannot.
  bool Prepare(TMessage& problem);

  // `name` must already be known to be a harmless file name.
  TMadeFont Make(const std::string& name, int dpi, const TMetafontMode& mode);

 private:
  std::string Tail() const;

  std::string mktexpk_;
  bool quiet_;
  int timeoutSeconds_;
  std::string scratch_;  // empty until prepared
};

// Copies `source` into `target` (creating its directories) under a temporary
// name in the same directory and renames it, so that the viewer never sees a
// half-written file; then removes `source`. false with `problem` on failure.
bool InstallPkFile(const std::string& source, const std::string& target, TMessage& problem);

}  // namespace zerevuviv
