// DVI lengths into pixels with an exact 32 x 32-bit product.
#pragma once

#include <cstdint>

namespace zerevuviv {

enum class TScaleMode : std::uint8_t { Truncate, Round, Ceil };

// |v| * factor / 2^32 truncated, rounded (a half rounds up) or raised, with
// v's sign restored; the low 16 bits of the result. `factor` is a binary
// fraction (pixels per DVI unit times 2^32).
inline std::int16_t ScaleToPixels(std::int32_t v, TScaleMode mode, std::uint32_t factor) {
  const std::uint64_t magnitude = v < 0 ? std::uint64_t(0) - std::uint64_t(std::int64_t(v)) : std::uint64_t(v);
  const std::uint64_t product = magnitude * factor;  // < 2^63: fits
  std::uint64_t pixels = product >> 32;
  const std::uint32_t fraction = std::uint32_t(product);
  if (mode == TScaleMode::Round) {
    if (fraction >= 0x80000000u) ++pixels;
  } else if (mode == TScaleMode::Ceil) {
    if (fraction != 0) ++pixels;
  }
  const std::uint64_t result = v < 0 ? std::uint64_t(0) - pixels : pixels;
  return std::int16_t(std::uint16_t(result & 0xFFFFu));
}

}  // namespace zerevuviv
