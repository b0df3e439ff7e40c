// What a PK file shares with the TFM file of its font: the checksum, the
// design size and every character's width. TeX set the document with the
// TFM file, so these are the values a PK file must carry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zerevuviv {

struct TTfmMetrics {
  std::uint32_t checksum = 0;
  std::int32_t designSize = 0;  // points x 2^20, at least 1 pt
  // Fix_words of the design size, by character code; none for a code the
  // font lacks.
  std::array<std::optional<std::int32_t>, 256> widths;

  double DesignPoints() const { return designSize / 1048576.0; }
};

// None when `bytes` is not a well-formed TFM file: lengths that disagree
// with each other or the file, a design size below 1 pt, a width index past
// the width table.
std::optional<TTfmMetrics> ReadTfmMetrics(const std::vector<std::uint8_t>& bytes);

}  // namespace zerevuviv
