// The Chinese glyphs drawn from outline font files, the last step of
// LoadFonts: every record of a slot whose ziti has no TrueType face (and of
// slot 0, the user font, which no face serves) gets its bitmap,
// taken back from a reload when its slot, code and size are unchanged, or
// scan-converted from the slot's outline font file.
#pragma once

#include "fonts/DocumentFonts.h"

namespace zerevuviv {

// Loads the outline glyphs of all 54 slots. A slot's file is opened only
// when one of its glyphs must be drawn and is closed when the slot is done
// (also when a failure leaves early). A glyph that fails to decode asks the
// user: Yes keeps what was drawn, No closes the document silently.
void LoadOutlineGlyphs(const TDocumentFonts& document);

// Glyph `code` of the document's open outline font at width x height
// pixels into GlyphBuffer, with the crossing lists in OutlineWorkArea.
// 0 or an outline_error code.
int RenderOutlineGlyph(TFontLoaderScratch& loader, int code, int width, int height);

}  // namespace zerevuviv
