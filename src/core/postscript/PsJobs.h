// What Ghostscript is given of a document, taken from it on the thread that
// owns it, so that the drawing can run elsewhere: the prologue, a page's job
// (with its EPS files read, each checked as pictures are: in the document's
// directory or one the user allowed), and the directories Ghostscript may
// read.
#pragma once

#include <vector>

#include "dvi/DviDocument.h"
#include "messages/Message.h"
#include "postscript/PsProgram.h"

namespace zerevuviv {

// The dvips prologues tex.pro, special.pro and color.pro, then the
// document's header= files (from its directory, else the TeX trees) and !
// code in the order the prescan met them. A file that cannot be found or
// read is named in `notices`.
TPsPrologueSource MakePsPrologue(const TDviDocument& document, std::vector<TMessage>& notices);

// The job of the page interpreted last (`page`, from 0). EPS files that are
// missing or lie outside the allowed directories are named in `notices`.
TPsPageJob MakePsPageJob(const TDviDocument& document, int page, const TPsPageGeometry& geometry,
                         std::vector<TMessage>& notices);

// The document's directory and the TeX trees.
std::vector<std::string> PsReadableDirs(const TDviDocument& document);

// Whether page `page` (from 0) draws PostScript.
bool PageDrawsPostScript(const TDviDocument& document, int page);

}  // namespace zerevuviv
