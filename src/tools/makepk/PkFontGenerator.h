// What makepk does for one document: reads its fonts with the core library,
// finds the PK files that the PK path template lacks at each font's FontDpi
// (searching dpi - 1, dpi, dpi + 1 as the viewer does) and makes each of
// them with mktexpk.
#pragma once

#include <string>

#include "MakepkArguments.h"

namespace zerevuviv {

// A font name that may be handed to mktexpk and used in a path: the viewer's
// rule (no "/", no "..") and, since mktexpk would read a leading "-" as an
// option and its scripts split words and expand patterns, only letters,
// digits, ".", "_" and "-", not at the start "-".
bool IsHarmlessFontName(const std::string& name);

// The exit status: 0 when every PK font of the document exists afterwards,
// 1 when some could not be made or the document could not be read.
int GenerateMissingPkFonts(const TMakepkArguments& arguments);

}  // namespace zerevuviv
