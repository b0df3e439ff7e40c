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
void ScanPsSpecial(TDviDocument& document, const std::string& text);

// The interpreter: page `page` begins; whether the special was one of
// PostScript (then its fragment is recorded at the DVI position (h, v)).
void StartPsPage(TDviDocument& document, int page);
bool RecordPsSpecial(TDviDocument& document, const std::string& text, std::int32_t h, std::int32_t v);

}  // namespace zerevuviv
