// Which outline font file serves each ziti slot, and at what size: the
// definitions of "ccfonts.def" in FontDir, the document's own user font
// (a ".PZ" file beside it) for slot 0, and the pixel size at which a slot
// draws a character of a nominal cell.
#pragma once

#include <array>
#include <string>

#include "fonts/DocumentFonts.h"
#include "fonts/FontLoading.h"

namespace zerevuviv {

constexpr std::size_t SlotFontNameLength = 12;  // longer names are cut
constexpr std::int16_t SlotFontUnitScale = 10000;
// The name that stands in a definition for a slot without a file: slots are
// positional, so hzfont writes it for the empty ones before the last filled.
constexpr const char* UnassignedSlotName = "-";

using TSlotFontTable = std::array<TSlotFont, ZitiSlotCount>;

// The pairs "name scale" of a definition text, assigned to slots 0, 1, ...
// in order. A pair whose number cannot be read leaves its slot without a
// file, and the next slot reads on from the token where the number should
// have been. Scales strictly between 0.5 and 2.0 count; any other is 1.0.
// A pair named UnassignedSlotName leaves its slot without a file.
TSlotFontTable ParseSlotFonts(const std::string& text);

// Reads FontDir + "ccfonts.def" into SlotFonts and fills SlotCellSizes with
// SlotGlyphSize of every slot and Chinese font. A missing file is
// DocumentError.
void ReadSlotFonts(const TDocumentFonts& document);

// FontDir with a separator at its end unless it is empty or ends in "/",
// ":" or "\\": where "ccfonts.def" and the slot files are opened.
std::string SlotFontDir(const TViewerOptions& options);

// The user font beside the document: its name with the extension replaced
// by (or, without one, extended by) ".PZ".
std::string UserFontPath(const std::string& documentName);

// Opens the outline font of `slot` as the document's OutlineFont: for slot
// 0 the user font when it opens, otherwise FontDir + the slot's file name.
// Failures are DocumentError.
void OpenSlotFont(const TDocumentFonts& document, int slot);

// The size at which `slot` draws a character of a width x height nominal
// cell: the TrueType cell when the slot's ziti has a TrueType face,
// otherwise the cell times the slot's scale, rounded; at least 1 x 1.
TGlyphSize SlotGlyphSize(const TFontSettings& settings, int slot, int width, int height);
// The same as SetGlyphsAside takes it.
TSlotGlyphSize SlotGlyphSizeOf(const TFontSettings& settings);

}  // namespace zerevuviv
