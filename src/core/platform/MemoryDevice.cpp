#include "platform/MemoryDevice.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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

  explicit TByteExpansion(const std::array<std::uint8_t, 256>& colorOfValue) {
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
    for (; count >= PerByte; count -= PerByte, out += PerByte) {
      const std::array<std::uint8_t, PerByte>& p = pixels_[row[byte++]];
      for (int i = 0; i < PerByte; ++i) out[i] = p[std::size_t(i)];
    }
    for (int i = 0; i < count; ++i) out[i] = pixels_[row[byte]][std::size_t(i)];
  }

 private:
  std::array<std::array<std::uint8_t, PerByte>, 256> pixels_;
};

// Where SetDIBitsToDevice puts a bitmap's rows in an image.
struct TRowCopy {
  std::uint8_t* image;
  int imageWidth, imageHeight;
  int x, y, width, height, srcX, srcY, firstScan, scanCount;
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
            c.image + std::size_t(toY) * std::size_t(c.imageWidth) + std::size_t(c.x + firstColumn));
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
  if (dib.depth != 1 && dib.depth != 2 && dib.depth != 4 && dib.depth != 8) return;
  if (dib.bits.size() < dib.RowBytes() * std::size_t(dib.height)) return;

  // Pixel value -> image colour, once per call; values the colour table
  // does not cover show as ink. At depth 8 only the values in use are
  // looked up, so that unused table entries take no image colours.
  std::array<int, 256> map;
  map.fill(-1);
  auto colorOf = [&](unsigned value) {
    if (map[value] < 0) map[value] = IndexOf(value < dib.colors.size() ? dib.colors[value] : Black);
    return std::uint8_t(map[value]);
  };
  const TRowCopy copy{pixels_.data(), width_, height_, x, y, width, height, srcX, srcY, firstScan, scanCount};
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

void TMemoryDevice::DrawDottedFrame(int right, int bottom, TRgbColor pen) {
  // Image colour -> that colour AND pen, found once per colour.
  std::array<int, MaxColors> masked;
  masked.fill(-1);
  std::int64_t step = 0;  // position along the path: dots on even steps
  auto plot = [&](std::int64_t px, std::int64_t py) {
    const bool on = step++ % 2 == 0;
    if (!on || px < 0 || py < 0 || px >= width_ || py >= height_) return;
    std::uint8_t& pixel = pixels_[std::size_t(py) * std::size_t(width_) + std::size_t(px)];
    if (masked[pixel] < 0) masked[pixel] = IndexOf(And(colors_[pixel], pen));
    pixel = std::uint8_t(masked[pixel]);
  };
  // Each segment of the closed path leaves out its end point, which the
  // next segment starts with.
  auto line = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const std::int64_t dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
    for (std::int64_t px = x0, py = y0; px != x1 || py != y1; px += dx, py += dy) plot(px, py);
  };
  line(0, 0, 0, bottom);
  line(0, bottom, right, bottom);
  line(right, bottom, right, 0);
  line(right, 0, 0, 0);
}

bool TMemoryDevice::IsGrey() const {
  return std::all_of(colors_.begin(), colors_.end(),
                     [](TRgbColor c) { return c.red == c.green && c.green == c.blue; });
}

std::vector<std::uint8_t> TMemoryDevice::EncodePng() const {
  if (width_ <= 0 || height_ <= 0) return {};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width_);
  image.height = png_uint_32(height_);

  std::vector<std::uint8_t> grey;
  std::vector<std::uint8_t> colormap;
  const void* buffer = pixels_.data();
  const void* map = nullptr;
  if (IsGrey()) {
    image.format = PNG_FORMAT_GRAY;
    grey.resize(pixels_.size());
    std::transform(pixels_.begin(), pixels_.end(), grey.begin(), [this](std::uint8_t i) { return colors_[i].red; });
    buffer = grey.data();
  } else {
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = png_uint_32(colors_.size());
    for (TRgbColor c : colors_) colormap.insert(colormap.end(), {c.red, c.green, c.blue});
    map = colormap.data();
  }

  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, buffer, 0, map)) return {};
  std::vector<std::uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, buffer, 0, map)) return {};
  png.resize(size);
  return png;
}

bool TMemoryDevice::WritePng(const std::string& path, std::string& error) const {
  const std::vector<std::uint8_t> png = EncodePng();
  if (png.empty()) {
    error = width_ <= 0 || height_ <= 0 ? "the image is empty" : "the PNG encoder failed";
    return false;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (std::fwrite(png.data(), 1, png.size(), file.get()) != png.size()) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (std::fclose(file.release()) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace zerevuviv
