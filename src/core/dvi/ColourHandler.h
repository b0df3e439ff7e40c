// What the colour specials do to the pages. The prescan follows the colour
// stack and the paper from page to page and records where each page starts;
// the interpreter starts each page there and puts the colours into the
// display list: a Paper item for a page whose paper is not white and an Ink
// item wherever the colour of what follows is set.
#pragma once

#include <cstddef>
#include <string>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// The prescan, around the walk of page `page` (pages in order from 0):
// records the page's start, and afterwards what it leaves to the next page.
void StartPageColours(TDviDocument& document, int page);
void FinishPageColours(TDviDocument& document);
// The items the start of the page being scanned adds to its display list.
std::size_t PageStartColourItems(const TDviDocument& document);
// A special met by the prescan: true when it is a colour special, which
// places one item.
bool ScanColourSpecial(TDviDocument& document, const std::string& text);

// The interpreter: the page's Paper and Ink items at its start, and the Ink
// item of a colour special (true when the text is one).
void BeginPageColours(TDviDocument& document, int page);
bool PlaceColourSpecial(TDviDocument& document, const std::string& text);

}  // namespace zerevuviv
