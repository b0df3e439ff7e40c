// A packed bitmap in memory as the raster operations see it, and the
// rectangles they copy. A view owns nothing: it names the first memory row,
// the size, the depth, the row length and the row order of pixels that
// someone else holds.
//
// Pixels of depth d hold 0 for paper and 2^d - 1 for full ink, packed most
// significant bits first. Two row layouts occur:
//   glyph layout               rows of ceil(w / 8) bytes, top row first (1 bit only)
//   device-independent layout  rows of ((w * d + 31) / 32) * 4 bytes, bottom row
//                              first: image row y is memory row h - 1 - y
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zerevuviv {

// Bytes per row of `width` pixels of `depth` bits, padded to a multiple of
// `align` bytes. Every row length of every layout is this one formula.
// Sizes are counted unsigned: a padding unit that is a power of two is a
// shift.
constexpr std::size_t PaddedRowBytes(std::int64_t width, std::int64_t depth, std::int64_t align) {
  const std::uint64_t unitBits = std::uint64_t(align) * 8;
  return std::size_t((std::uint64_t(width) * std::uint64_t(depth) + unitBits - 1) / unitBits * std::uint64_t(align));
}

// Bytes per row of a device-independent bitmap.
constexpr std::size_t DibRowBytes(std::int64_t width, std::int64_t depth) { return PaddedRowBytes(width, depth, 4); }

// A rectangle of pixels: columns x .. x + w - 1, rows y .. y + h - 1.
struct TRasterRect {
  std::int64_t x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  std::int64_t Right() const { return x + w; }   // exclusive
  std::int64_t Bottom() const { return y + h; }  // exclusive

  // The part of this rectangle inside `other`; empty (w or h <= 0) when
  // they do not meet.
  TRasterRect Intersection(const TRasterRect& other) const {
    const std::int64_t left = std::max(x, other.x), top = std::max(y, other.y);
    return {left, top, std::min(Right(), other.Right()) - left, std::min(Bottom(), other.Bottom()) - top};
  }
};

struct TRasterPoint {
  std::int64_t x = 0, y = 0;
};

// Narrows a copy of the rectangle `from` of a source image of srcW x srcH
// pixels to destination pixel `to` of a destination of dstW x dstH pixels,
// so that both the part copied and its place lie inside their images; the
// pixel copied to `to` stays the one it was. `from` is empty when nothing
// is left.
inline void ClipCopy(TRasterRect& from, TRasterPoint& to, std::int64_t srcW, std::int64_t srcH, std::int64_t dstW,
                     std::int64_t dstH) {
  auto axis = [](std::int64_t& first, std::int64_t& count, std::int64_t& at, std::int64_t srcSize,
                 std::int64_t dstSize) {
    const std::int64_t before = std::max(-first, -at);  // pixels before either image starts
    if (before > 0) {
      first += before;
      at += before;
      count -= before;
    }
    count = std::min({count, srcSize - first, dstSize - at});
  };
  axis(from.x, from.w, to.x, srcW, dstW);
  axis(from.y, from.h, to.y, srcH, dstH);
}

// Byte is std::uint8_t for a bitmap drawn into, const std::uint8_t for one
// only read; a writable view converts to a read-only one.
template <class Byte>
struct TBasicBitmapView {
  Byte* bits = nullptr;       // memory row 0
  int width = 0, height = 0;  // pixels
  int depth = 1;              // bits per pixel: 1, 2, 4 or 8
  std::size_t rowBytes = 0;   // from one memory row to the next
  bool bottomUp = false;      // image row y is memory row height - 1 - y

  TBasicBitmapView() = default;
  TBasicBitmapView(Byte* bits_, int width_, int height_, int depth_, std::size_t rowBytes_, bool bottomUp_)
      : bits(bits_), width(width_), height(height_), depth(depth_), rowBytes(rowBytes_), bottomUp(bottomUp_) {}
  template <class Other>
  TBasicBitmapView(const TBasicBitmapView<Other>& o)  // NOLINT: writable to read-only, as pointers convert
      : TBasicBitmapView(o.bits, o.width, o.height, o.depth, o.rowBytes, o.bottomUp) {}

  // Rows of ceil(width / 8) bytes, 1 bit per pixel, top row first.
  static TBasicBitmapView Glyph(Byte* bits, int width, int height) {
    return {bits, width, height, 1, PaddedRowBytes(width, 1, 1), false};
  }
  // Rows padded to 4 bytes, bottom row first.
  static TBasicBitmapView Dib(Byte* bits, int width, int height, int depth) {
    return {bits, width, height, depth, DibRowBytes(width, depth), true};
  }
  // Rows padded to `align` bytes, in either order.
  static TBasicBitmapView Padded(Byte* bits, int width, int height, int depth, int align, bool bottomUp) {
    return {bits, width, height, depth, PaddedRowBytes(width, depth, align), bottomUp};
  }

  // The first byte of image row y (0 <= y < height).
  Byte* Row(std::int64_t y) const {
    return bits + std::size_t(bottomUp ? height - 1 - y : y) * rowBytes;
  }
  // Bytes from image row y to image row y + 1: negative for bottom-up rows.
  std::ptrdiff_t RowStep() const { return bottomUp ? -std::ptrdiff_t(rowBytes) : std::ptrdiff_t(rowBytes); }
  TRasterRect Bounds() const { return {0, 0, width, height}; }
};

using TBitmapView = TBasicBitmapView<std::uint8_t>;
using TConstBitmapView = TBasicBitmapView<const std::uint8_t>;

}  // namespace zerevuviv
