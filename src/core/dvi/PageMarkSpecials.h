// The specials that mark places rather than draw: hyperref's links and
// destinations and source specials. The interpreter hands every special
// here before it acts on it; what they say goes into the page's marks
// (TPageState::Marks), and a special another handler draws (hyperref's
// PostScript) is still drawn.
#pragma once

#include <cstdint>
#include <string>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// Records the special at the DVI position (h, v) when it is one of a link,
// a destination or a source line.
void NotePageMark(TDviDocument& document, const std::string& text, std::int32_t h, std::int32_t v);
// At the end of a page: a hypertex link still open ends there.
void FinishPageMarks(TDviDocument& document);

}  // namespace zerevuviv
