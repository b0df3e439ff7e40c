// Reads the settings from their three sources into TViewerOptions.
#pragma once

#include <optional>
#include <string>

#include "options/ViewerOptions.h"

namespace zerevuviv {

// argv[0] is the program path from which ProgramDir, the INI file and the
// options variable are derived. Returns the message of the first invalid
// option (in the language in force when it was met), or nothing.
std::optional<std::string> ParseOptions(TViewerOptions& options, int argc, const char* const* argv);

}  // namespace zerevuviv
