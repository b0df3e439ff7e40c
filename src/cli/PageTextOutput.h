// zerevuviv-render's --text and --find: the text of a page as copying the
// whole page gives it, and every place of a text as JSON lines.
#pragma once

#include <cstdio>
#include <string>

#include "session/DocumentSession.h"

namespace zerevuviv {

// 0 when printed; 1 for a page index outside the document or a page that
// cannot be read (said on the messenger).
int PrintPageText(TDocumentSession& session, int index, std::FILE* out);

// One line per match, in page order:
//   {"page":3,"left":120,"top":400,"right":310,"bottom":450,"boxes":[[120,400,310,450]]}
// with the match's bounds in font pixels from the DVI origin and one box
// per line it covers.
int PrintMatches(TDocumentSession& session, const std::string& text, std::FILE* out);

}  // namespace zerevuviv
