// Loading the glyphs a document needs from one PK font file.
#pragma once

#include <cstddef>
#include <string>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// Gives every record of PK font `font` its bitmap: taken back from a reload
// first, then decoded from the font's file, which is opened only when a
// glyph is still missing (and generated when it cannot be found). Every
// failure ends in DocumentError; a damaged file is deleted first.
void LoadPkFont(TDviDocument& document, std::size_t font);

// Closes the PK file, deletes `path` (the file actually opened) when it lies
// in the PK tree, and fails with `text` in the deletion notice.
[[noreturn]] void RejectPkFile(TDviDocument& document, const std::string& path, const TMessage& text);

// A font name that stays inside its directory when a path is built from it:
// not empty, no "/", no "..", no NUL.
bool IsSafePkFontName(const std::string& name);
// expanded template for `dpi` + "/" + name + ".PK".
std::string PkFilePath(const std::string& expandedTemplate, int dpi, const std::string& name);
// Whether `path` names a file directly inside the template's directory for
// some resolution (the digits in the place of "$d").
bool LiesInPkTree(const std::string& expandedTemplate, const std::string& path);

}  // namespace zerevuviv
