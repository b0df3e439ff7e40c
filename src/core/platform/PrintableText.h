// Text from documents and files as a terminal or a message box may show it.
#pragma once

#include <string>

namespace zerevuviv {

// Text from a document or a file as a message may show it: control
// characters (C0, DEL, C1) and bytes that are not UTF-8 become \xNN, so that
// a name cannot move the cursor, set a terminal's title or fake a line.
// With `keepLineBreaks`, line feeds stay (for a whole message of several
// lines shown on a terminal).
std::string PrintableText(const std::string& text, bool keepLineBreaks = false);

}  // namespace zerevuviv
