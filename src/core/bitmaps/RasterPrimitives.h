// Bit-level operations on packed bitmaps: counting ink, scaling 1-bit
// bitmaps into 1, 2, 4 or 8 bits per pixel, OR-copying rectangles, filling
// the band being drawn. All of them only add ink: no destination pixel is
// ever cleared. The layouts and the bitmap view are in BitmapView.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitmaps/BitmapView.h"

namespace zerevuviv {

// Entry i is the number of 1 bits in the byte value i.
extern const std::uint16_t BitCountTable[256];

// The number of 1 bits in columns x0 .. x0 + width - 1 of `rows` rows; src
// is the first byte of the first row, stride the bytes from one row to the
// next (negative for bottom-up rows). width and rows are at least 1.
std::uint32_t CountInk(const std::uint8_t* src, std::ptrdiff_t stride, int x0, int width, int rows);

// Scales one 1-bit row of srcW pixels to a row dstW pixels wide by runs and
// ORs scaled columns firstCol .. lastCol into dstRow, column firstCol at bit
// dstBit. A run of ink always sets at least one destination pixel.
void ScaleRow(const std::uint8_t* srcRow, int srcW, std::uint8_t* dstRow, int dstW, int firstCol, int lastCol,
              int dstBit);

// The rows of a 1-bit glyph-layout image that are in memory: `rows` holds
// image rows firstRow .. firstRow + rows.height - 1 of an image imageHeight
// rows high (a picture is read a few rows at a time).
struct TRowWindow {
  TConstBitmapView rows;
  int firstRow = 0;
  int imageHeight = 0;
  static TRowWindow Whole(const TConstBitmapView& image) { return {image, 0, image.height}; }
};

// Scales the 1-bit image of src.rows.width x src.imageHeight pixels to
// dstW x dstH and ORs the part `scaled` of the scaled image into dst (1, 2,
// 4 or 8 bits per pixel), scaled pixel (scaled.x, scaled.y) at destination
// pixel `at`. Depth 1 scales by runs (thin strokes survive any reduction);
// deeper pixels get the cell's share of ink as a level, rounded up. Parts
// outside the scaled image or the destination are not drawn.
// Returns 0 when done, 1 when a needed source row lies outside the window
// (the rows produced before stay).
int ScaleBitmap(const TRowWindow& src, int dstW, int dstH, const TRasterRect& scaled, const TBitmapView& dst,
                TRasterPoint at);

// ORs the rectangle `from` of src into dst at `to`, clipped to both; a
// negative from.x or from.y counts as 0. The two depths must be equal;
// otherwise nothing is drawn.
void OrBlit(const TConstBitmapView& src, TRasterRect from, const TBitmapView& dst, TRasterPoint to);

// The band the page renderer is drawing: a device-independent bitmap whose
// lowest (bottom - top) memory rows hold the view rows top .. bottom - 1.
struct TBand {
  std::uint8_t* bits = nullptr;   // none: no band is being drawn
  int bitmapWidth = 0;            // pixels per row of the band bitmap
  int depth = 1;                  // bits per pixel
  int left = 0, top = 0;          // view pixels
  int right = 0, bottom = 0;      // view pixels, exclusive
  bool Active() const { return bits != nullptr && right > left && bottom > top; }
  TRasterRect Rect() const { return {left, top, right - left, bottom - top}; }
  // The band's rows as a bitmap: band row y is its image row y - top.
  TBitmapView Bitmap() const { return TBitmapView::Dib(bits, bitmapWidth, bottom - top, depth); }
};

// Sets the view-pixel rectangle x .. x + w - 1, y .. y + h - 1, clipped to the
// band, to full ink. Nothing happens while no band is being drawn.
void FillBandRect(const TBand& band, int w, int h, int x, int y);

}  // namespace zerevuviv
