/*
 * Converts a range of GB2312 positions to Unicode by walking rows, then cells, through a single
 * decoder.
 */
#include "fonts/Gb2312Unicode.h"

#include <stdexcept>

#include "platform/Gb2312Decoder.h"

namespace zerevuviv {

std::vector<char32_t> Gb2312RangeToUnicode(const TGb2312Range& range) {
  TGb2312Decoder decoder;
  if (!decoder.Valid()) throw std::runtime_error("iconv cannot convert GB2312 to UTF-32");
  std::vector<char32_t> characters;
  characters.reserve(std::size_t(range.Count()));
  // Row and cell each gain 0xA0, so row 16 cell 1 is decoded as 0xB0A1.
  for (int row = range.firstRow; row < range.firstRow + range.rows; ++row)
    for (int cell = 1; cell <= Gb2312Cells; ++cell)
      characters.push_back(decoder.Decode(unsigned(0xA0 + row) << 8 | unsigned(0xA0 + cell)));
  return characters;
}

}  // namespace zerevuviv
