/*
 * Builds one band of a coloured page by blending ink runs and pictures over the paper colour.
 * Prepare sizes the buffers and must come first; Start then lays the paper for a band, ComposeInk
 * and ComposeImage paint over it in call order, and Output hands over the result, reduced to grey
 * when asked. The row count set by Start bounds the later steps and fixes where the top row lies
 * in the bottom-up bitmap.
 */
#include "render/ColourBand.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "render/GreyPalette.h"

namespace zerevuviv {

namespace {

// Pixels are packed with the leftmost in the high bits: at depth 2, x = 5 starts at bit 10, so
// byte 1 is shifted right by 4 and masked with 3.
unsigned Level(const std::uint8_t* row, std::int64_t x, int depth) {
  const std::int64_t bit = x * depth;
  return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
}

// Adding 127 rounds to nearest: 200 under 100 at alpha 128 gives 38327 / 255 = 150.
std::uint8_t Over(std::uint8_t under, std::uint8_t over, unsigned alpha) {
  return std::uint8_t((under * (255 - alpha) + over * alpha + 127) / 255);
}

}  // namespace

// The cast makes a count of -1 into 65535, which passes as a colour device.
bool TakesColour(int numColors) { return std::uint16_t(numColors) >= ColourDeviceColours; }

std::uint8_t Luminance(TRgbColor c) {
  // The weights add up to 1000, so a grey keeps its value; pure red gives 76745 / 1000 = 76.
  return std::uint8_t((299 * unsigned(c.red) + 587 * unsigned(c.green) + 114 * unsigned(c.blue) + 500) / 1000);
}

bool TColourBand::Prepare(int width, int rows, int levels, double gamma, bool colour) {
  try {
    if (rgb_.width != width || rgb_.height != rows) {
      rgb_.width = width;
      rgb_.height = rows;
      rgb_.depth = 24;
      rgb_.bits.assign(rgb_.RowBytes() * std::size_t(rows), 0);
      // Emptying the grey copy makes the width test below fail, so it is rebuilt even when only
      // the row count changed.
      grey_ = TDib{};
    }
    if (!colour && grey_.width != width) {
      grey_.width = width;
      grey_.height = rows;
      grey_.depth = 8;
      grey_.colors.resize(256);
      for (int i = 0; i < 256; ++i) grey_.colors[std::size_t(i)] = TRgbColor{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
      grey_.bits.assign(grey_.RowBytes() * std::size_t(rows), 255);
    }
  } catch (const std::bad_alloc&) {
    // The sizes were set before the allocation, so both are reset; otherwise the next Prepare
    // would take an unfilled bitmap as ready.
    rgb_ = TDib{};
    grey_ = TDib{};
    return false;
  }
  if (levels != levels_ || gamma != gamma_) {
    shares_.resize(std::size_t(levels));
    for (int i = 0; i < levels; ++i) shares_[std::size_t(i)] = InkShare(i, levels, gamma);
    levels_ = levels;
    gamma_ = gamma;
  }
  return true;
}

void TColourBand::Start(int rows, TRgbColor paper) {
  // A band shorter than the prepared height uses just the first rows of the buffer.
  rows_ = std::clamp(rows, 0, rgb_.height);
  if (rows_ == 0) return;
  const std::size_t rowBytes = rgb_.RowBytes();
  std::uint8_t* first = rgb_.bits.data();
  // With equal channels one byte value fills everything; other papers need a pattern row, built
  // once and copied.
  if (paper.red == paper.green && paper.green == paper.blue) {
    std::memset(first, paper.red, std::size_t(rows_) * rowBytes);
    return;
  }
  for (int x = 0; x < rgb_.width; ++x) {
    first[3 * x] = paper.red;
    first[3 * x + 1] = paper.green;
    first[3 * x + 2] = paper.blue;
  }
  for (int y = 1; y < rows_; ++y) std::memcpy(first + std::size_t(y) * rowBytes, first, rowBytes);
}

void TColourBand::ComposeInk(const TBitmapView& inkBand, TRasterRect area, TRgbColor ink) {
  area = area.Intersection(TRasterRect{0, 0, std::min(rgb_.width, inkBand.width), std::min(rows_, inkBand.height)});
  if (area.Empty()) return;
  const int depth = inkBand.depth;
  // The byte range is rounded outward: at depth 4, columns 3 to 5 lie in bytes 1 and 2, giving 1
  // and an end of 3.
  const std::int64_t firstByte = area.x * depth / 8, endByte = (area.Right() * depth + 7) / 8;
  for (std::int64_t y = area.y; y < area.Bottom(); ++y) {
    std::uint8_t* inkRow = inkBand.Row(y);
    std::uint8_t* out = Row(rgb_, int(y));
    // Invariant: the pixels before x are blended; ink bytes of paper alone are passed over.
    for (std::int64_t x = area.x; x < area.Right(); ++x) {
      if ((x * depth) % 8 == 0 && inkRow[x * depth / 8] == 0) {
        // Together with the loop's own increment this lands on the next byte: at depth 4, x = 6
        // goes to 7 and then 8.
        x += 8 / depth - 1;
        continue;
      }
      const unsigned level = Level(inkRow, x, depth);
      if (level == 0 || level >= shares_.size()) continue;
      const double share = shares_[level];
      std::uint8_t* p = out + 3 * x;
      p[0] = MixChannel(p[0], ink.red, share);
      p[1] = MixChannel(p[1], ink.green, share);
      p[2] = MixChannel(p[2], ink.blue, share);
    }
    // Clearing leaves no ink of this run to be blended again in the next run's colour.
    std::memset(inkRow + firstByte, 0, std::size_t(endByte - firstByte));
  }
}

void TColourBand::ComposeImage(const TRgbaImage& image, std::int64_t x, std::int64_t y, std::int64_t w,
                               std::int64_t h) {
  if (image.width <= 0 || image.height <= 0 || w <= 0 || h <= 0) return;
  if (image.pixels.size() < std::size_t(image.width) * std::size_t(image.height) * 4) return;
  const TRasterRect area = TRasterRect{x, y, w, h}.Intersection(TRasterRect{0, 0, rgb_.width, rows_});
  for (std::int64_t row = area.y; row < area.Bottom(); ++row) {
    // Picks the source row by truncation, counted from the unclipped top so that a cut image stays
    // aligned: 10 rows scaled to 4 use 0, 2, 5 and 7.
    const std::int64_t sy = (row - y) * image.height / h;
    const std::uint8_t* from = image.pixels.data() + std::size_t(sy) * std::size_t(image.width) * 4;
    std::uint8_t* out = Row(rgb_, int(row));
    for (std::int64_t column = area.x; column < area.Right(); ++column) {
      const std::uint8_t* s = from + std::size_t((column - x) * image.width / w) * 4;
      if (s[3] == 0) continue;
      std::uint8_t* p = out + 3 * column;
      for (int c = 0; c < 3; ++c) p[c] = Over(p[c], s[c], s[3]);
    }
  }
}

const TDib& TColourBand::Output(bool colour) {
  // The 24-bit band is also returned when no grey copy of this width exists.
  if (colour || grey_.width != rgb_.width) return rgb_;
  for (int y = 0; y < rows_; ++y) {
    const std::uint8_t* from = rgb_.bits.data() + std::size_t(y) * rgb_.RowBytes();
    std::uint8_t* to = grey_.bits.data() + std::size_t(y) * grey_.RowBytes();
    for (int x = 0; x < rgb_.width; ++x) to[x] = Luminance(TRgbColor{from[3 * x], from[3 * x + 1], from[3 * x + 2]});
  }
  return grey_;
}

}  // namespace zerevuviv
