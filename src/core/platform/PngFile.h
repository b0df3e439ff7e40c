// A PNG file from its rows: signature, IHDR, PLTE for a palette image, one
// IDAT with the rows compressed by libdeflate, IEND.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/OutputDevice.h"

namespace zerevuviv {

struct TPngImageHeader {
  std::uint32_t width = 0, height = 0;
  int depth = 8;         // bits per sample: 1, 2, 4 or 8
  bool palette = false;  // colour type 3 with `palette`, else grey
  bool rgb = false;      // colour type 2 (8-bit red, green, blue) instead
};

// `scanlines` (`scanlinesSize` bytes) holds every row as PNG stores it
// before compression: a filter type byte, then the packed samples. `level`
// is libdeflate's, 1 (fastest) to 12. Returns no bytes when the compressor
// cannot be had or the data does not fit one chunk.
std::vector<std::uint8_t> PngFileBytes(const TPngImageHeader& header, const std::vector<TRgbColor>& palette,
                                       const std::uint8_t* scanlines, std::size_t scanlinesSize, int level);

}  // namespace zerevuviv
