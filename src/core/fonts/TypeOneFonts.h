// The fonts of TeX Live's psfonts.map drawn by FreeType straight from their
// Type 1 file, as xdvi and dvipng draw them, instead of a PK file made
// first: at the font resolution, with the map line's encoding, slant and
// extension, one bit per pixel like a PK glyph, placed by the TFM widths.
#pragma once

#include <cstddef>

#include "fonts/DocumentFonts.h"

namespace zerevuviv {

// "pk" in this variable draws the Type 1 fonts from PK files as the METAFONT
// fonts are: found in the PK tree or TeX Live's trees, else made by makepk.
constexpr const char* TypeOneSourceVariable = "ZEREVUVIV_TYPE1";
bool PkFilesPreferredByEnvironment();

// Draws the records still without a bitmap of every font that is a Type 1
// font of the map (one without a METAFONT source, whose Type 1 file, TFM
// file and encoding are found), on the loader's threads, and notes the
// Type 1 file as the font's source. The fonts it leaves are the PK loader's.
void LoadTypeOneFonts(const TDocumentFonts& document);

}  // namespace zerevuviv
