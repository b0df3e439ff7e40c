// Character widths in DVI units computed the way TeX computes them.
#pragma once

#include <cstdint>
#include <optional>

namespace zerevuviv {

// The preamble's num and den when the DVI unit is TeX's scaled point.
constexpr std::uint32_t TexDviNum = 25400000, TexDviDen = 473628672;

// A TFM width (a fix_word: the design size times 2^-20) scaled by a font's
// scaled size z in DVI units, with TeX's own integer arithmetic, so that a
// character advances h by exactly what TeX added to its h. None when TeX
// would reject the font: z outside 1 .. 2^27 - 1, or a width whose first
// byte is neither 0 nor 255.
std::optional<std::int32_t> ScaleTfmWidth(std::int32_t fixWord, std::int32_t z);

}  // namespace zerevuviv
