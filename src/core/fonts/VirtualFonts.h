// The virtual fonts of a document: which of its ordinary fonts have no PK
// file but a VF file, read when the document is opened, with their local
// fonts appended to PkFonts as the base fonts whose glyphs are loaded.
#pragma once

#include <cstddef>

#include "fonts/DocumentFonts.h"

namespace zerevuviv {

// Virtual fonts may name virtual fonts; deeper nesting is taken for a loop.
constexpr int MaxVirtualFontDepth = 8;

// For every ordinary font without a PK file (template at dpi - 1 .. dpi + 1,
// then TeX Live's trees) whose VF file TeX Live's search finds: reads it and
// adds its local fonts, and theirs in turn. Nothing without document.Settings.TexFonts.
// A damaged VF file, nesting beyond MaxVirtualFontDepth, a font that refers
// to itself or more than MaxDocumentFonts fonts end in DocumentError.
void LoadVirtualFonts(const TDocumentFonts& document);

inline bool IsVirtualFont(const TFontTables& fonts, std::size_t font) {
  return font < fonts.PkFonts.size() && fonts.PkFonts[font].virtualFont >= 0;
}

}  // namespace zerevuviv
