// Where the PK fonts that the generator makes are kept when the programs are
// installed for several users: the tree beside the programs is then shared
// and only its owner may write into it, so each user's fonts go to the
// user's cache directory instead.
#pragma once

#include <string>

namespace zerevuviv {

// The PK path template to use: `pkTemplate` itself unless it is the default
// one beside the programs (ProgramDir + "PIXEL/DPI$d") and that tree can be
// neither written nor made; then "<cache>/zerevuviv/PIXEL/DPI$d" with
// <cache> = $XDG_CACHE_HOME, or $HOME/.cache. A template the user chose
// (-P, CCPKPATH) is never moved.
std::string PkTemplateForUser(const std::string& pkTemplate, const std::string& programDir);

// The user's cache directory as above, without a trailing "/"; empty when
// neither variable is set.
std::string UserCacheDir();

}  // namespace zerevuviv
