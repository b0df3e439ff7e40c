/*
 * Takes the space and the quad from a TFM file, whose parameters are its last words. The twelve
 * leading lengths are checked against each other and the byte count before anything is indexed
 * with them.
 */
#include "fonts/TfmParameters.h"

#include <fstream>
#include <iterator>

namespace zerevuviv {

namespace {

constexpr std::size_t MaxTfmBytes = 1 << 20;  // far more than any 256-character font

// `index` counts 16-bit units, whereas Word below counts 32-bit words.
unsigned Half(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  return unsigned(bytes[2 * index]) << 8 | bytes[2 * index + 1];
}

std::int32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t word) {
  const std::size_t at = 4 * word;
  return std::int32_t(std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                      std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]);
}

}  // namespace

std::optional<TTfmParameters> ParseTfmParameters(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 24) return std::nullopt;
  unsigned lengths[12];
  for (std::size_t i = 0; i < 12; ++i) lengths[i] = Half(bytes, i);
  const unsigned lf = lengths[0], lh = lengths[1], bc = lengths[2], ec = lengths[3];
  const unsigned np = lengths[11];
  if (std::size_t(lf) * 4 > bytes.size() || (bc > ec + 1) || ec > 255 || np < 6) return std::nullopt;
  // The twelve lengths fill 6 words. With bc equal to ec + 1 the character term is 0, which is a
  // font without characters.
  std::size_t sum = 6 + lh + (ec + 1 - bc);
  for (std::size_t i = 4; i < 12; ++i) sum += lengths[i];
  if (sum != lf) return std::nullopt;
  // Counted from lf, not from the end of the bytes, since bytes after the stated length are
  // accepted.
  const std::size_t parameters = lf - np;  // word of parameter 1
  TTfmParameters result;
  result.space = Word(bytes, parameters + 1);
  result.quad = Word(bytes, parameters + 5);
  return result;
}

std::optional<TTfmParameters> ReadTfmParameters(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  char c;
  while (bytes.size() <= MaxTfmBytes && file.get(c)) bytes.push_back(std::uint8_t(c));
  // The loop stops one byte past the limit, which tells an oversized file from one exactly at it.
  if (bytes.size() > MaxTfmBytes) return std::nullopt;
  return ParseTfmParameters(bytes);
}

}  // namespace zerevuviv
