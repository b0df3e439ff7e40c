// DVI positions and font sizes turned into pixels with plain integer
// arithmetic, for expectations that must not share the code under test.
#pragma once

#include <cstdint>

namespace zerevuviv::test {

// Pixels per DVI unit times 2^32, rounded, worked out exactly: a DVI unit
// is num / den 10^-7 m, an inch 254000 of those, and the magnification
// counts thousandths.
inline std::uint64_t PixelFactor(std::uint32_t num, std::uint32_t den, std::uint32_t mag, std::uint32_t dpi) {
  using Wide = unsigned __int128;
  const Wide numerator = Wide(num) * dpi * mag << 32;
  const Wide denominator = Wide(den) * 254000u * 1000u;
  return std::uint64_t((2 * numerator + denominator) / (2 * denominator));
}

// The pixel of a DVI position: |v| x factor / 2^32, a half rounded up, the
// sign restored.
inline std::int64_t PixelOf(std::int32_t v, std::uint64_t factor) {
  const std::uint64_t magnitude = v < 0 ? std::uint64_t(-std::int64_t(v)) : std::uint64_t(v);
  const std::int64_t pixels = std::int64_t((magnitude * factor + (std::uint64_t(1) << 31)) >> 32);
  return v < 0 ? -pixels : pixels;
}

// A length of `points` TeX points in pixels at `dpi`, to the nearest pixel
// (72.27 points to the inch; exact in integers as 100 * points * dpi / 7227).
inline int PointsToPixels(int points, int dpi) { return int((200LL * points * dpi + 7227) / (2 * 7227)); }

}  // namespace zerevuviv::test
