#include "fonts/TfmWidth.h"

namespace zerevuviv {

std::optional<std::int32_t> ScaleTfmWidth(std::int32_t fixWord, std::int32_t z) {
  constexpr std::int32_t ScaleLimit = 1 << 27;  // 2048 pt
  if (z <= 0 || z >= ScaleLimit) return std::nullopt;
  // z is halved until it fits 23 bits, so that every byte product below
  // fits 31 bits; alpha is 16 times the halvings' factor and beta the
  // divisor that undoes the shifts.
  std::int64_t alpha = 16;
  while (z >= (1 << 23)) {
    z /= 2;
    alpha += alpha;
  }
  const std::int64_t beta = 256 / alpha;
  alpha *= z;
  const std::uint32_t bits = std::uint32_t(fixWord);
  const std::int64_t b0 = bits >> 24, b1 = (bits >> 16) & 0xFF, b2 = (bits >> 8) & 0xFF, b3 = bits & 0xFF;
  const std::int64_t scaled = ((((b3 * z) / 256 + b2 * z) / 256) + b1 * z) / beta;
  if (b0 == 0) return std::int32_t(scaled);
  if (b0 == 255) return std::int32_t(scaled - alpha);
  return std::nullopt;
}

}  // namespace zerevuviv
