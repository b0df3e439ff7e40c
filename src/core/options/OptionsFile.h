// Writing the four settings of the options dialog back into the INI file
// beside the program, keeping the other options stored there.
#pragma once

#include <string>

#include "options/ViewerOptions.h"

namespace zerevuviv {

// The text of the rewritten options file: every word of the old text that
// begins with "-" on a line of its own, except the options R, ^, P and I
// (either case), the "--editor=" line whole, then "-R", "-^", "-P" and "-I" with the current ResX,
// Gamma, PkPathTemplate and FontDir. Comment lines and document names are
// dropped; an option word inside a comment line is kept.
std::string RewrittenOptionsText(const std::string& oldText, const TViewerOptions& options);

// The file's old name with its last three characters replaced by "$$$".
std::string OptionsBackupPath(const std::string& optionsFilePath);

// Rewrites the options file (created when missing) with RewrittenOptionsText.
// The new text goes into a fresh file beside the old one, which replaces it
// only once it is written whole, so a failed save (no room, no permission, a
// directory in the way, an old file that cannot be read, a directory that
// cannot be locked against another program's save) leaves the old file
// as it was. While the save runs the old text is also kept under the backup
// name; the backup is gone afterwards. Returns 0 on success, 1 on failure,
// OptionsFileLocked when another program held the lock for the whole wait.
constexpr int OptionsFileLocked = 2;
int SaveOptionsFile(const TViewerOptions& options, const std::string& optionsFilePath);

}  // namespace zerevuviv
