// hyperref's hypertex driver (and other HyperTeX documents): "html:" specials
// <a href="target"> ... </a> around a link's text and <a name="name"> at a
// destination. A link covers what the page draws between its two specials,
// one area per line.
#pragma once

#include <string>

#include "dvi/DisplayList.h"
#include "dvi/PageMarks.h"

namespace zerevuviv {

// `tag` is the text after "html:"; `drawn` the page's display list so far.
void NoteHypertex(TPageMarks& marks, const std::string& tag, TMarkPoint at, const TDisplayList& drawn);
// Ends the open link (at its </a> or at the end of the page).
void CloseHypertexLink(TPageMarks& marks, const TDisplayList& drawn);

}  // namespace zerevuviv
