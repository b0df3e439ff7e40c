// Decoding the raster of one PK character packet into a glyph bitmap.
#pragma once

#include <cstdint>

namespace zerevuviv {

class TByteReader;

// Widest glyph the run-length decoder accepts: its row buffer holds 1024 bytes.
constexpr int MaxPkRunLengthWidth = 8192;  // pixels

// Result codes of UnpackPkRaster; the run-length encoding is the only one
// that can fail.
enum : int {
  PkRasterOk = 0,
  PkRasterTooWide = 1,         // width above MaxPkRunLengthWidth
  PkRasterSecondRepeat = 2,    // two repeat counts in one row
  PkRasterRepeatPastEnd = 3,   // a repeat count reaching past the last row
  PkRasterLengthMismatch = 4,  // runs left over, or raster bytes not used up exactly
};

// Decodes a raster of `rasterLength` bytes starting at the reader's position.
// dynF below 14 selects the run-length encoding (blackFirst: the first run is
// ink), 14 and 15 the raw bit stream. `out` receives height rows of
// (width + 7) / 8 bytes, top row first, most significant bit leftmost,
// padding bits 0; the caller guarantees the room. Nothing outside `out` is
// written whatever the raster holds; the reader is left anywhere (the caller
// seeks past the raster). A read past the end of the file throws TEndOfData.
int UnpackPkRaster(TByteReader& reader, std::uint16_t rasterLength, int dynF, bool blackFirst,
                   int width, int height, std::uint8_t* out);

}  // namespace zerevuviv
