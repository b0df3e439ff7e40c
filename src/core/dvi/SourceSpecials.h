// Source specials, as `latex -src-specials` writes them: "src:LINE FILE",
// "src:LINEFILE" or "src:LINE" (the file of the special before it).
#pragma once

#include <string>

#include "dvi/PageMarks.h"

namespace zerevuviv {

// `text` is what follows "src:".
void NoteSourceSpecial(TPageMarks& marks, const std::string& text, TMarkPoint at);

}  // namespace zerevuviv
