// Characters of virtual fonts: each stands for its packet of DVI commands
// over the virtual font's local fonts, run inside its own push and pop with
// w, x, y, z at 0, the first local font selected, and every dimension scaled
// by the size at which the virtual font is used, as dvipng runs them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// Places character c of virtual font `font` (a PkFonts index) with its
// packet starting at (h, v); returns the character's advance in DVI units.
std::int32_t SetVirtualCharacter(TDviDocument& document, std::size_t font, std::uint8_t c, std::int32_t h,
                                 std::int32_t v);

// For the prescan: records the base fonts' characters that character c of
// virtual font `font` sets, and adds the display items it places to `items`.
void RecordVirtualCharacter(TDviDocument& document, std::size_t font, std::uint8_t c, std::size_t& items);

}  // namespace zerevuviv
