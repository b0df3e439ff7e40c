// Bit-level operations on packed bitmaps: counting ink, scaling 1-bit
// bitmaps into 1, 2, 4 or 8 bits per pixel, OR-copying rectangles, filling
// the band being drawn. All of them only add ink: no destination pixel is
// ever cleared.
//
// Pixels of depth d hold 0 for paper and 2^d - 1 for full ink, packed most
// significant bits first. Two row layouts occur:
//   glyph layout               rows of ceil(w / 8) bytes, top row first (1 bit only)
//   device-independent layout  rows of ((w * d + 31) / 32) * 4 bytes, bottom row
//                              first: image row y is memory row h - 1 - y
#pragma once

#include <cstddef>
#include <cstdint>

namespace zerevuviv {

// Entry i is the number of 1 bits in the byte value i.
extern const std::uint16_t BitCountTable[256];

// Bytes per row of a device-independent bitmap.
inline std::size_t DibRowBytes(int width, int depth) {
  return (std::size_t(width) * std::size_t(depth) + 31) / 32 * 4;
}

// The number of 1 bits in columns x0 .. x0 + width - 1 of `rows` rows; src
// is the first byte of the first row, stride the bytes from one row to the
// next (negative for bottom-up rows). width and rows are at least 1.
std::uint32_t CountInk(const std::uint8_t* src, std::ptrdiff_t stride, int x0, int width, int rows);

// Scales one 1-bit row of srcW pixels to a row dstW pixels wide by runs and
// ORs scaled columns firstCol .. lastCol into dstRow, column firstCol at bit
// dstBit. A run of ink always sets at least one destination pixel.
void ScaleRow(const std::uint8_t* srcRow, int srcW, std::uint8_t* dstRow, int dstW, int firstCol, int lastCol,
              int dstBit);

// Scales a 1-bit glyph-layout bitmap of srcW x srcH pixels to dstW x dstH and
// ORs the scaled part (x0, y0, cols, rows) into a device-independent bitmap
// of dstBitmapW x dstBitmapH pixels at depth bits per pixel, scaled pixel
// (x0, y0) at destination pixel (dx, dy). src is the address of source row
// firstRow; only rows firstRow .. lastRow are in memory. Depth 1 scales by
// runs (thin strokes survive any reduction); deeper pixels get the cell's
// share of ink as a level, rounded up. Parts outside the scaled image or the
// destination are not drawn.
// Returns 0 when done, 1 when a needed source row lies outside
// firstRow .. lastRow (the rows produced before stay).
int ScaleBitmap(const std::uint8_t* src, int srcW, int srcH, int firstRow, int lastRow, int dstW, int dstH, int x0,
                int y0, int cols, int rows, std::uint8_t* dst, int dx, int dy, int dstBitmapW, int dstBitmapH,
                int depth);

// ORs the w x h rectangle at (sx, sy) of one packed bitmap into another at
// (dx, dy), clipped to both. Rows are padded to `align` bytes; bottom-up rows
// store image row y at memory row height - 1 - y. The two depths must be
// equal; otherwise nothing is drawn.
void OrBlit(const std::uint8_t* src, int srcW, int srcH, int srcDepth, int sx, int sy, int w, int h, int srcAlign,
            bool srcBottomUp, std::uint8_t* dst, int dx, int dy, int dstW, int dstH, int dstDepth, int dstAlign,
            bool dstBottomUp);

// The band the page renderer is drawing: a device-independent bitmap whose
// lowest (bottom - top) memory rows hold the view rows top .. bottom - 1.
struct TBand {
  std::uint8_t* bits = nullptr;   // none: no band is being drawn
  int bitmapWidth = 0;            // pixels per row of the band bitmap
  int depth = 1;                  // bits per pixel
  int left = 0, top = 0;          // view pixels
  int right = 0, bottom = 0;      // view pixels, exclusive
  bool Active() const { return bits != nullptr && right > left && bottom > top; }
};

// Sets the view-pixel rectangle x .. x + w - 1, y .. y + h - 1, clipped to the
// band, to full ink. Nothing happens while no band is being drawn.
void FillBandRect(const TBand& band, int w, int h, int x, int y);

}  // namespace zerevuviv
