// The PostScript specials as the prescan and the page interpreter meet
// them: the prescan gathers the prologue, the colour stack at each page's
// start and the pages that draw; the interpreter records a page's
// fragments at their DVI positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ByteReader.h"
#include "dvi/DviDocument.h"

namespace zerevuviv {

// The longest PostScript special read; longer ones are skipped.
constexpr std::uint32_t PsSpecialLengthLimit = 1u << 20;

// Reads a special of `length` bytes that is too long for the other
// specials: true with `text` when it is a PostScript special no longer than
// PsSpecialLengthLimit; otherwise it is skipped.
bool ReadLongPsSpecial(TByteReader& reader, std::uint32_t length, std::string& text);

// The prescan: page `page` begins; one of its specials.
void StartPsScanOfPage(TDviDocument& document, int page);
// true for a special that draws: it may start a layer item.
bool ScanPsSpecial(TDviDocument& document, const std::string& text);

// The area of a page's PostScript layer item in font pixels: the largest
// page of the postamble with an inch around it, for graphics that reach past
// it. A page has a layer for each run of its specials that draw with no
// DVI item that draws between them; each lies over the items before it and
// under those after it.
TDisplayItem PsLayerArea(const TDviDocument& document);

// The interpreter: page `page` begins; whether the special was one of
// PostScript (then its fragment is recorded at the DVI position (h, v)).
void StartPsPage(TDviDocument& document, int page);
bool RecordPsSpecial(TDviDocument& document, const std::string& text, std::int32_t h, std::int32_t v);

// An item placed while PGF places node text with PostScript, moved where
// dvips' PostScript puts it (the position only: glyphs are not turned).
void PlaceInPgfText(const TPsPage& page, TDisplayItem& item);

}  // namespace zerevuviv
