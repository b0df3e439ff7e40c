#include "fonts/TfmMetrics.h"

namespace zerevuviv {

namespace {

constexpr std::int32_t OnePoint = 1 << 20;

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
         bytes[at + 3];
}

unsigned Half(const std::vector<std::uint8_t>& bytes, std::size_t at) { return unsigned(bytes[at]) << 8 | bytes[at + 1]; }

}  // namespace

std::optional<TTfmMetrics> ReadTfmMetrics(const std::vector<std::uint8_t>& bytes) {
  // Twelve 16-bit lengths, in words: the file, the header, the first and
  // last character, the widths, heights, depths, italic corrections,
  // lig/kern steps, kerns, extensible recipes and parameters.
  if (bytes.size() < 24) return std::nullopt;
  unsigned length[12];
  for (int k = 0; k < 12; ++k) length[k] = Half(bytes, std::size_t(2 * k));
  const unsigned lf = length[0], lh = length[1], bc = length[2], ec = length[3], nw = length[4];
  unsigned words = 6;
  for (int k = 1; k < 12; ++k) words += k == 2 || k == 3 ? 0 : length[k];
  const unsigned characters = bc == ec + 1 ? 0 : ec - bc + 1;
  words += characters;
  if (lh < 2 || ec > 255 || bc > ec + 1 || nw == 0 || words != lf || std::size_t(lf) * 4 > bytes.size())
    return std::nullopt;

  TTfmMetrics metrics;
  metrics.checksum = Word(bytes, 24);
  metrics.designSize = std::int32_t(Word(bytes, 28));
  if (metrics.designSize < OnePoint) return std::nullopt;
  const std::size_t charInfo = 4 * (6 + std::size_t(lh)), widths = charInfo + 4 * std::size_t(characters);
  for (unsigned k = 0; k < characters; ++k) {
    const unsigned index = bytes[charInfo + 4 * k];
    if (index >= nw) return std::nullopt;
    // Index 0 marks a code the font lacks; the table's first width is 0.
    if (index != 0) metrics.widths[bc + k] = std::int32_t(Word(bytes, widths + 4 * std::size_t(index)));
  }
  return metrics;
}

}  // namespace zerevuviv
