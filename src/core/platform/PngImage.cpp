#include "platform/PngImage.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PngFile.h"

namespace zerevuviv {

namespace {

constexpr int FastestLevel = 1;

}  // namespace

namespace {

// How the image is stored: grey at 1, 4 or 8 bits when every colour is a
// grey that fits the depth (pages are black and white at 1:1 and hold the
// 16-level ramp when shrunk), otherwise an 8-bit palette. Fewer bits make
// the file smaller and, above all, give the compressor less to do.
struct TPngLayout {
  bool palette = false;
  int depth = 8;
  std::array<std::uint8_t, 256> valueOfIndex{};  // the stored sample of each colour index
};

// The colour list holds only colours that bands brought in, so it stands for
// the pixels without a pass over them.
TPngLayout ChoosePngLayout(const std::vector<TRgbColor>& colors) {
  TPngLayout layout;
  bool grey = true, blackWhite = true, ramp = true;
  for (const TRgbColor c : colors) {
    grey = grey && c.red == c.green && c.green == c.blue;
    blackWhite = blackWhite && (c.red == 0 || c.red == 255);
    ramp = ramp && c.red % 17 == 0;
  }
  layout.palette = !grey;
  layout.depth = grey && blackWhite ? 1 : grey && ramp ? 4 : 8;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const int g = colors[i].red;
    layout.valueOfIndex[i] = std::uint8_t(layout.palette ? i : layout.depth == 1 ? g / 255 : layout.depth == 4 ? g / 17 : g);
  }
  return layout;
}

// Packs one row of colour indexes into the stored samples, most significant
// bits first; a whole output byte at a time.
template <int Depth>
void PackRowAt(const std::uint8_t* indexes, int width, const std::array<std::uint8_t, 256>& value, std::uint8_t* row) {
  constexpr int PerByte = 8 / Depth;
  unsigned paper = 0;  // a byte of index 0 (mostly the page's paper) in every sample
  for (int k = 0; k < PerByte; ++k) paper = paper << Depth | value[0];
  int x = 0;
  // Invariant: the first x pixels are in row[0 .. x / PerByte).
  while (x + PerByte <= width) {
    // Eight pixels of index 0 are one fill.
    std::uint64_t eight = 1;
    if (x + 8 <= width) std::memcpy(&eight, indexes + x, 8);
    if (eight == 0) {
      std::memset(row, int(paper), 8 / PerByte);
      row += 8 / PerByte, x += 8;
      continue;
    }
    unsigned byte = 0;
    for (int k = 0; k < PerByte; ++k) byte = byte << Depth | value[indexes[x + k]];
    *row++ = std::uint8_t(byte);
    x += PerByte;
  }
  if (x < width) {
    unsigned byte = 0;
    int k = 0;
    for (; x < width; ++x, ++k) byte = byte << Depth | value[indexes[x]];
    *row = std::uint8_t(byte << (Depth * (PerByte - k)));
  }
}

// One bit per pixel when the image has at most two colours: eight indexes
// (each 0 or 1) are gathered into one byte by a multiplication that moves
// bit 0 of byte k to bit 7 - k of the top byte.
void PackTwoColourRow(const std::uint8_t* indexes, int width, const std::array<std::uint8_t, 256>& value,
                      std::uint8_t* row) {
  const std::uint8_t flip = value[0] ? 0xFF : 0x00;  // the sample of index 0 is 1: invert
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, indexes + x, 8);
    *row++ = std::uint8_t(((eight & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56) ^ flip;
  }
  if (x < width) PackRowAt<1>(indexes + x, width - x, value, row);
}

void PackRow(const std::uint8_t* indexes, int width, const TPngLayout& layout, std::uint8_t* row, bool twoColours) {
  switch (layout.depth) {
    case 1:
      if (twoColours) {
        PackTwoColourRow(indexes, width, layout.valueOfIndex, row);
      } else {
        PackRowAt<1>(indexes, width, layout.valueOfIndex, row);
      }
      break;
    case 4: PackRowAt<4>(indexes, width, layout.valueOfIndex, row); break;
    default: PackRowAt<8>(indexes, width, layout.valueOfIndex, row); break;
  }
}

// Rows with filter type 0: packed samples filter badly, and pages are
// mostly paper, which the fastest compression level already shrinks well.
// Every byte of the buffer is written, so it is left uninitialised.
std::unique_ptr<std::uint8_t[]> Scanlines(const TMemoryDevice& device, const TPngLayout& layout,
                                          std::size_t& size) {
  const std::size_t width = std::size_t(device.Width());
  const std::size_t lineBytes = (width * std::size_t(layout.depth) + 7) / 8 + 1;
  size = lineBytes * std::size_t(device.Height());
  std::unique_ptr<std::uint8_t[]> scanlines(new std::uint8_t[size]);
  const std::uint8_t* indexes = device.Pixels().data();
  // With two colours index 1's sample is the inverse of index 0's.
  const bool twoColours = device.Colors().size() <= 2 && layout.valueOfIndex[0] != layout.valueOfIndex[1];
  for (std::size_t y = 0; y < std::size_t(device.Height()); ++y) {
    std::uint8_t* line = scanlines.get() + y * lineBytes;
    line[0] = 0;
    PackRow(indexes + y * width, device.Width(), layout, line + 1, twoColours);
  }
  return scanlines;
}

// An image in colour: red, green and blue samples, or 8-bit grey when every
// pixel is a grey.
std::vector<std::uint8_t> EncodeRgbPng(const TMemoryDevice& image) {
  const bool grey = image.IsGrey();
  const std::size_t width = std::size_t(image.Width()), samples = grey ? 1 : 3;
  const std::size_t lineBytes = width * samples + 1;
  const std::size_t size = lineBytes * std::size_t(image.Height());
  std::unique_ptr<std::uint8_t[]> scanlines(new std::uint8_t[size]);
  const std::uint8_t* rgb = image.RgbPixels().data();
  for (std::size_t y = 0; y < std::size_t(image.Height()); ++y) {
    std::uint8_t* line = scanlines.get() + y * lineBytes;
    const std::uint8_t* from = rgb + y * width * 3;
    line[0] = 0;
    if (grey) {
      for (std::size_t x = 0; x < width; ++x) line[1 + x] = from[3 * x];
    } else {
      std::memcpy(line + 1, from, width * 3);
    }
  }
  TPngImageHeader header;
  header.width = std::uint32_t(image.Width());
  header.height = std::uint32_t(image.Height());
  header.depth = 8;
  header.rgb = !grey;
  return PngFileBytes(header, {}, scanlines.get(), size, FastestLevel);
}

}  // namespace

namespace {

// The encoding; std::bad_alloc when memory runs out.
std::vector<std::uint8_t> EncodeOrThrow(const TMemoryDevice& image) {
  if (image.Width() <= 0 || image.Height() <= 0) return {};
  if (image.IsRgb()) return EncodeRgbPng(image);
  const TPngLayout layout = ChoosePngLayout(image.Colors());
  TPngImageHeader header;
  header.width = std::uint32_t(image.Width());
  header.height = std::uint32_t(image.Height());
  header.depth = layout.depth;
  header.palette = layout.palette;
  std::size_t size = 0;
  const std::unique_ptr<std::uint8_t[]> scanlines = Scanlines(image, layout, size);
  return PngFileBytes(header, image.Colors(), scanlines.get(), size, FastestLevel);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const TMemoryDevice& image) {
  try {
    return EncodeOrThrow(image);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool WritePng(const TMemoryDevice& image, const std::string& path, std::string& error) {
  std::vector<std::uint8_t> png;
  return EncodePng(image, png, error) && WriteEncodedPng(png, path, error);
}

bool EncodePng(const TMemoryDevice& image, std::vector<std::uint8_t>& png, std::string& error) {
  png = EncodeOrThrow(image);
  if (!png.empty()) return true;
  error = image.Width() <= 0 || image.Height() <= 0 ? "the image is empty" : "the PNG encoder failed";
  return false;
}

bool WriteEncodedPng(const std::vector<std::uint8_t>& png, const std::string& path, std::string& error) {
  // Without waiting for a reader of a FIFO, and into a regular file only.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  struct stat info;
  if (descriptor >= 0 && (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(descriptor);
    error = path + ": not a regular file";
    return false;
  }
  if (descriptor < 0 || ::ftruncate(descriptor, 0) != 0) {
    error = path + ": " + std::strerror(errno);
    if (descriptor >= 0) ::close(descriptor);
    return false;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(descriptor, "wb"), std::fclose);
  if (!file) {
    error = path + ": " + std::strerror(errno);
    ::close(descriptor);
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
