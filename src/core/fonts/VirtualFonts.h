// The virtual fonts of a document: which of its ordinary fonts have no PK
// file but a VF file, read when the document is opened, with their local
// fonts appended to PkFonts as the base fonts whose glyphs are loaded.
#pragma once

#include <cstddef>

#include "fonts/DocumentFonts.h"

namespace zerevuviv {

// Virtual fonts may name virtual fonts; deeper nesting is taken for a loop.
constexpr int MaxVirtualFontDepth = 8;

// The base fonts a document's virtual fonts may look up (each a few
// kpathsea searches, milliseconds): far more than any document uses.
constexpr std::size_t MaxBaseFontLookups = 1024;

// For every font of the DVI file without a PK file (template at dpi - 1 ..
// dpi + 1, then TeX Live's trees) whose VF file TeX Live's search finds:
// reads it and adds its local fonts as base fonts, not yet looked up.
// Nothing without document.Settings.TexFonts. A damaged VF file, a font that
// refers to itself or more than MaxDocumentFonts fonts end in DocumentError.
void LoadVirtualFonts(const TDocumentFonts& document);

// A base font is looked up (its PK file, else its VF file read as above)
// when a packet the prescan walks sets one of its characters: a VF file's
// local fonts that no page uses cost nothing. Each name's VF look-up is
// made once per document; more than MaxBaseFontLookups end in DocumentError.
void LookUpBaseFont(const TDocumentFonts& document, std::size_t font);

inline bool IsVirtualFont(const TFontTables& fonts, std::size_t font) {
  return font < fonts.PkFonts.size() && fonts.PkFonts[font].virtualFont >= 0;
}

}  // namespace zerevuviv
