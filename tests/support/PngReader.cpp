#include "support/PngReader.h"

#include <png.h>

#include <cstdio>

namespace zerevuviv::test {

bool ReadPngGrey(const std::string& path, GreyImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_GRAY;
  image.width = int(png.width);
  image.height = int(png.height);
  image.grey.assign(PNG_IMAGE_SIZE(png), 0);
  const bool ok = png_image_finish_read(&png, nullptr, image.grey.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

}  // namespace zerevuviv::test
