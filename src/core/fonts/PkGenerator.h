// Starting the PK font generator for the fonts a document lacks.
#pragma once

#include <string>

#include "fonts/DocumentFonts.h"

namespace zerevuviv {

// Starts "makepk" beside the program for the whole document and waits for
// the user's OK. 0 when it was started, 1 when it failed to start (the user
// has been told).
int RunPkGenerator(const TDocumentFonts& document);

// The generator beside the program `programPath`.
std::string PkGeneratorPath(const std::string& programPath);

}  // namespace zerevuviv
