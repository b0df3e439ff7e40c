#include "platform/MemoryDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zerevuviv {

namespace {

const TRgbColor White{255, 255, 255};
const TRgbColor Black{0, 0, 0};

unsigned PixelValue(const std::uint8_t* row, std::int64_t x, int depth) {
  const std::int64_t bit = x * depth;
  return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
}

// Image colours of the 8 / Depth pixels of every byte value, for one colour
// table: whole source bytes then become image pixels by one lookup.
template <int Depth>
class TByteExpansion {
 public:
  static constexpr int PerByte = 8 / Depth;

  explicit TByteExpansion(const std::array<std::uint8_t, 256>& colorOfValue) : paper_(colorOfValue[0]) {
    for (unsigned byte = 0; byte < 256; ++byte)
      for (int k = 0; k < PerByte; ++k) {
        const std::uint8_t one = std::uint8_t(byte);
        pixels_[byte][std::size_t(k)] = colorOfValue[PixelValue(&one, k, Depth)];
      }
  }

  // Pixels from .. from + count - 1 of a row into out.
  void CopyRow(const std::uint8_t* row, std::int64_t from, std::int64_t count, std::uint8_t* out) const {
    std::int64_t byte = from / PerByte;
    int k = int(from % PerByte);
    for (; k != 0 && count > 0; --count) {  // up to the next whole byte
      *out++ = pixels_[row[byte]][std::size_t(k)];
      if (++k == PerByte) k = 0, ++byte;
    }
    while (count >= PerByte) {
      // Paper (value 0 in every pixel of eight bytes) is one fill.
      std::uint64_t eight = 1;
      if (count >= 8 * PerByte) std::memcpy(&eight, row + byte, 8);
      if (eight == 0) {
        std::memset(out, paper_, 8 * PerByte);
        byte += 8, count -= 8 * PerByte, out += 8 * PerByte;
        continue;
      }
      const std::array<std::uint8_t, PerByte>& p = pixels_[row[byte++]];
      for (int i = 0; i < PerByte; ++i) out[i] = p[std::size_t(i)];
      count -= PerByte, out += PerByte;
    }
    for (int i = 0; i < count; ++i) out[i] = pixels_[row[byte]][std::size_t(i)];
  }

 private:
  std::uint8_t paper_;  // the image colour of pixel value 0
  std::array<std::array<std::uint8_t, PerByte>, 256> pixels_;
};

// Where SetDIBitsToDevice puts a bitmap's rows in an image.
struct TRowCopy {
  std::uint8_t* image;
  int imageWidth, imageHeight;
  int x, y, width, height, srcX, srcY, firstScan, scanCount;
  std::size_t pixelBytes = 1;  // of the image
};

// For each destination row that both the image and the supplied scan lines
// cover, copyRow(source row, first source pixel, count, first image pixel).
template <class CopyRowFn>
void PutRows(const TRowCopy& c, const TDib& dib, CopyRowFn copyRow) {
  using Int64 = std::int64_t;
  const std::size_t rowBytes = dib.RowBytes();
  const Int64 firstColumn = std::max<Int64>({0, -Int64(c.x), -Int64(c.srcX)});
  const Int64 endColumn = std::min<Int64>({c.width, Int64(c.imageWidth) - c.x, Int64(dib.width) - c.srcX});
  if (endColumn <= firstColumn) return;
  for (Int64 j = 0; j < c.height; ++j) {
    const Int64 toY = Int64(c.y) + j;
    const Int64 scan = Int64(c.srcY) + c.height - 1 - j;  // counted from the bottom
    if (toY < 0 || toY >= c.imageHeight) continue;
    if (scan < c.firstScan || scan >= Int64(c.firstScan) + c.scanCount || scan < 0 || scan >= dib.height) continue;
    copyRow(dib.bits.data() + std::size_t(scan) * rowBytes, c.srcX + firstColumn, endColumn - firstColumn,
            c.image + (std::size_t(toY) * std::size_t(c.imageWidth) + std::size_t(c.x + firstColumn)) * c.pixelBytes);
  }
}

template <int Depth>
void PutExpandedRows(const TRowCopy& c, const TDib& dib, const std::array<std::uint8_t, 256>& colorOfValue) {
  const TByteExpansion<Depth> expansion(colorOfValue);
  PutRows(c, dib, [&](const std::uint8_t* row, std::int64_t from, std::int64_t count, std::uint8_t* out) {
    expansion.CopyRow(row, from, count, out);
  });
}

int Distance(TRgbColor a, TRgbColor b) {
  const int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
  return r * r + g * g + bl * bl;
}

TRgbColor And(TRgbColor a, TRgbColor b) {
  return TRgbColor{std::uint8_t(a.red & b.red), std::uint8_t(a.green & b.green), std::uint8_t(a.blue & b.blue)};
}

}  // namespace

TMemoryDevice::TMemoryDevice(int width, int height, int numColors)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), numColors_(numColors) {
  colors_.reserve(MaxColors);
  colors_.push_back(White);
  pixels_.assign(std::size_t(width_) * std::size_t(height_), 0);
}

void TMemoryDevice::Clear() {
  colors_.assign(1, White);
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t(0));
  rgb_ = false;
  rgbPixels_.clear();
}

TRgbColor TMemoryDevice::Color(int x, int y) const {
  if (!rgb_) return colors_[Index(x, y)];
  const std::uint8_t* p = rgbPixels_.data() + (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
  return TRgbColor{p[0], p[1], p[2]};
}

bool TMemoryDevice::TurnToRgb() {
  if (rgb_) return true;
  try {
    rgbPixels_.resize(pixels_.size() * 3);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (colors_.size() == 1 && colors_[0] == White) {
    std::fill(rgbPixels_.begin(), rgbPixels_.end(), std::uint8_t(255));  // the image as made or cleared
  } else {
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      const TRgbColor c = colors_[pixels_[i]];
      rgbPixels_[3 * i] = c.red;
      rgbPixels_[3 * i + 1] = c.green;
      rgbPixels_[3 * i + 2] = c.blue;
    }
  }
  rgb_ = true;
  return true;
}

// Bands of every depth into the colour image: each pixel's colour itself.
void TMemoryDevice::PutRgbRows(int x, int y, int width, int height, int srcX, int srcY, int firstScan,
                               int scanCount, const TDib& dib) {
  TRowCopy copy{rgbPixels_.data(), width_, height_, x - originX_, y - originY_, width, height,
                srcX,              srcY,   firstScan, scanCount, 3};
  if (dib.depth == 24) {
    PutRows(copy, dib, [](const std::uint8_t* row, std::int64_t from, std::int64_t count, std::uint8_t* out) {
      std::memcpy(out, row + 3 * from, std::size_t(count) * 3);
    });
    return;
  }
  PutRows(copy, dib, [&dib](const std::uint8_t* row, std::int64_t from, std::int64_t count, std::uint8_t* out) {
    for (std::int64_t i = 0; i < count; ++i, out += 3) {
      const unsigned value = dib.depth == 8 ? row[from + i] : PixelValue(row, from + i, dib.depth);
      const TRgbColor c = value < dib.colors.size() ? dib.colors[value] : Black;
      out[0] = c.red, out[1] = c.green, out[2] = c.blue;
    }
  });
}

std::uint8_t TMemoryDevice::IndexOf(TRgbColor color) {
  for (std::size_t i = 0; i < colors_.size(); ++i)
    if (colors_[i] == color) return std::uint8_t(i);
  if (colors_.size() < MaxColors) {
    colors_.push_back(color);
    return std::uint8_t(colors_.size() - 1);
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < colors_.size(); ++i)
    if (Distance(colors_[i], color) < Distance(colors_[best], color)) best = i;
  return std::uint8_t(best);
}

void TMemoryDevice::SetDIBitsToDevice(int x, int y, int width, int height, int srcX, int srcY, int firstScan,
                                      int scanCount, const TDib& dib) {
  if (width <= 0 || height <= 0 || dib.width <= 0 || dib.height <= 0) return;
  if (dib.depth != 1 && dib.depth != 2 && dib.depth != 4 && dib.depth != 8 && dib.depth != 24) return;
  if (dib.bits.size() < dib.RowBytes() * std::size_t(dib.height)) return;
  if (dib.depth == 24 && !TurnToRgb()) return;
  if (rgb_) return PutRgbRows(x, y, width, height, srcX, srcY, firstScan, scanCount, dib);

  // Pixel value -> image colour, once per call; values the colour table
  // does not cover show as ink. At depth 8 only the values in use are
  // looked up, so that unused table entries take no image colours.
  std::array<int, 256> map;
  map.fill(-1);
  auto colorOf = [&](unsigned value) {
    if (map[value] < 0) map[value] = IndexOf(value < dib.colors.size() ? dib.colors[value] : Black);
    return std::uint8_t(map[value]);
  };
  const TRowCopy copy{pixels_.data(), width_, height_, x - originX_, y - originY_, width, height,
                      srcX,           srcY,   firstScan, scanCount};
  if (dib.depth == 8) {
    PutRows(copy, dib, [&](const std::uint8_t* row, std::int64_t from, std::int64_t count, std::uint8_t* out) {
      for (std::int64_t i = 0; i < count; ++i) out[i] = colorOf(row[from + i]);
    });
    return;
  }
  std::array<std::uint8_t, 256> colorOfValue{};
  for (unsigned v = 0; v < (1u << dib.depth); ++v) colorOfValue[v] = colorOf(v);
  if (dib.depth == 1)
    PutExpandedRows<1>(copy, dib, colorOfValue);
  else if (dib.depth == 2)
    PutExpandedRows<2>(copy, dib, colorOfValue);
  else
    PutExpandedRows<4>(copy, dib, colorOfValue);
}

namespace {

// Narrows [first, last) to the steps k at which start + k * direction
// (direction -1, 0 or 1) lies in [0, size).
void ClipSteps(std::int64_t start, std::int64_t direction, std::int64_t size, std::int64_t& first,
               std::int64_t& last) {
  if (direction == 0) {
    if (start < 0 || start >= size) last = first;
  } else if (direction > 0) {
    first = std::max(first, -start);
    last = std::min(last, size - start);
  } else {
    first = std::max(first, start - size + 1);
    last = std::min(last, start + 1);
  }
}

}  // namespace

void TMemoryDevice::DrawDottedFrame(int right, int bottom, TRgbColor pen) {
  // Image colour -> that colour AND pen, found once per colour.
  std::array<int, MaxColors> masked;
  masked.fill(-1);
  std::int64_t step = 0;  // position along the path: dots on even steps
  auto plot = [&](std::int64_t px, std::int64_t py) {
    const bool on = step++ % 2 == 0;
    if (!on || px < 0 || py < 0 || px >= width_ || py >= height_) return;
    if (rgb_) {
      std::uint8_t* p = rgbPixels_.data() + (std::size_t(py) * std::size_t(width_) + std::size_t(px)) * 3;
      p[0] &= pen.red, p[1] &= pen.green, p[2] &= pen.blue;
      return;
    }
    std::uint8_t& pixel = pixels_[std::size_t(py) * std::size_t(width_) + std::size_t(px)];
    if (masked[pixel] < 0) masked[pixel] = IndexOf(And(colors_[pixel], pen));
    pixel = std::uint8_t(masked[pixel]);
  };
  // Each segment of the closed path leaves out its end point, which the
  // next segment starts with. Segments are horizontal or vertical; only
  // their steps inside the image are walked (the frame of a hostile page
  // size is billions of pixels long), the others just move the dot phase on.
  auto line = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const std::int64_t dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
    const std::int64_t length = std::max(x1 > x0 ? x1 - x0 : x0 - x1, y1 > y0 ? y1 - y0 : y0 - y1);
    std::int64_t first = 0, last = length;  // steps k in [first, last) lie inside
    ClipSteps(x0, dx, width_, first, last);
    ClipSteps(y0, dy, height_, first, last);
    const std::int64_t start = step;
    for (std::int64_t k = first; k < last; ++k) {
      step = start + k;
      plot(x0 + k * dx, y0 + k * dy);
    }
    step = start + length;
  };
  const std::int64_t left = -std::int64_t(originX_), top = -std::int64_t(originY_);
  const std::int64_t r = left + right, b = top + bottom;
  line(left, top, left, b);
  line(left, b, r, b);
  line(r, b, r, top);
  line(r, top, left, top);
}

bool TMemoryDevice::IsGrey() const {
  if (rgb_) {
    for (std::size_t i = 0; i < rgbPixels_.size(); i += 3)
      if (rgbPixels_[i] != rgbPixels_[i + 1] || rgbPixels_[i + 1] != rgbPixels_[i + 2]) return false;
    return true;
  }
  return std::all_of(colors_.begin(), colors_.end(),
                     [](TRgbColor c) { return c.red == c.green && c.green == c.blue; });
}

}  // namespace zerevuviv
