// PNG images through libpng's simplified reader: any colour type or depth
// arrives as 8-bit grey composed over white, so that transparency is paper.
#include <png.h>

#include <memory>

#include "BitImage.h"

namespace zerevuviv {

namespace {

constexpr int InkBelow = 128;  // grey levels darker than this are ink

TMessage PngProblem(const std::string& path, const png_image& png) {
  return FormatPair("读不了 PNG 图像 \"%s\": %s", "Cannot read PNG image \"%s\": %s", path.c_str(), png.message);
}

}  // namespace

bool ReadPng(const std::string& path, const std::vector<std::uint8_t>& bytes, TBitImage& image, TMessage& problem) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    problem = PngProblem(path, png);
    return false;
  }
  // Frees libpng's state on every way out.
  const std::unique_ptr<png_image, void (*)(png_image*)> guard(&png, png_image_free);
  if (!image.Resize(png.width > unsigned(MaxImageSide) ? MaxImageSide + 1 : int(png.width),
                    png.height > unsigned(MaxImageSide) ? MaxImageSide + 1 : int(png.height))) {
    problem = BadSizeMessage(long(png.width), long(png.height));
    return false;
  }
  png.format = PNG_FORMAT_GRAY;
  const png_color white{255, 255, 255};
  std::vector<std::uint8_t> grey(std::size_t(image.width) * std::size_t(image.height));
  if (!png_image_finish_read(&png, &white, grey.data(), png_int_32(image.width), nullptr)) {
    problem = PngProblem(path, png);
    return false;
  }
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (grey[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] < InkBelow) image.SetInk(x, y);
  return true;
}

}  // namespace zerevuviv
