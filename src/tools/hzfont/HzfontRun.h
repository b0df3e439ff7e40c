// What hzfont does with its arguments: the outline font files of the
// ranges asked for, the user font, and the entries of ccfonts.def.
#pragma once

#include "HzfontArguments.h"

namespace zerevuviv {

// 0 when every file was written, 1 after the first failure (reported on
// standard error); files already written stay, none is left half-written.
int RunHzfont(const THzfontArguments& arguments);

}  // namespace zerevuviv
