// hyperref's dvips driver: the pdfmark code of its "ps:SDict begin ... end"
// specials, read for the links and destinations they make in a PDF file.
// A link is H.S at its lower left corner, then H.R (or "N H.L" for a line of
// N points) at its upper right corner, then "[... H.B /ANN pdfmark" with
// /Dest (name) or a URI action; a destination is H.S, then H.R or
// "N H.A", then "[/View [/XYZ H.V] /Dest (name) cvn /DEST pdfmark".
#pragma once

#include <optional>
#include <string>

#include "dvi/PageMarks.h"

namespace zerevuviv {

// `code` is the text between "ps:SDict begin " and its "end".
void NotePdfmark(TPageMarks& marks, const std::string& code, TMarkPoint at, TMarkUnits units);

// The text of the PostScript string that begins at code[position] ("("),
// its escapes decoded; position then stands after its ")". Nothing when no
// string begins there or it does not end.
std::optional<std::string> ReadPostScriptString(const std::string& code, std::size_t& position);

}  // namespace zerevuviv
