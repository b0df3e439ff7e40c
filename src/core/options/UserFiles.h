// Where each user's own settings live when the programs are installed for
// several users: the options file and the TrueType assignments beside the
// programs are the system-wide defaults, read first; the user's copies in
// the configuration directory are read after them, and saves go there when
// the user may not write beside the programs. The places of documents last
// shown are kept in the user's state directory.
#pragma once

#include <string>

namespace zerevuviv {

// "$XDG_CONFIG_HOME/zerevuviv" (an absolute XDG_CONFIG_HOME), else
// "$HOME/.config/zerevuviv"; empty without either variable.
std::string UserConfigDir();
// "$XDG_STATE_HOME/zerevuviv", else "$HOME/.local/state/zerevuviv".
std::string UserStateDir();

// The user's options file and assignment file; empty without a directory.
std::string UserOptionsFilePath();
std::string UserAssignmentFilePath();

// Where a save of `programFile` (the file beside the programs) goes: the
// user's file `userFile` once it exists (it would override the other), or
// when the file beside the programs cannot be written (the file or, while
// it is missing, its directory); otherwise `programFile`. The directory of
// the user's file is made (private to the user) when it is chosen.
std::string SavePathFor(const std::string& programFile, const std::string& userFile);

// Makes `dir` and its missing parents, private to the user; true when it is
// there afterwards.
bool MakeUserDir(const std::string& dir);

}  // namespace zerevuviv
