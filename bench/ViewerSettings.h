// The viewer's settings for a benchmark program: ZEREVUVIVOPTS, the INI file
// and CCPKPATH/CCHZPATH read as if the program stood in the build's bin
// directory, where the viewer's fonts are.
#pragma once

#include <cstdio>
#include <string>

#include "options/OptionParser.h"
#include "platform/FileAccess.h"

namespace zerevuviv::bench {

// The identity path of the build's programs (bin/zerevuviv.EXE).
inline std::string BinIdentity() { return ExecutableDir() + "../bin/zerevuviv.EXE"; }

// false after printing the invalid option's message.
inline bool ReadViewerSettings(TViewerOptions& options) {
  const std::string identity = BinIdentity();
  const char* argv[] = {identity.c_str()};
  if (auto message = ParseOptions(options, 1, argv)) {
    std::fprintf(stderr, "%s\n", message->c_str());
    return false;
  }
  return true;
}

}  // namespace zerevuviv::bench
