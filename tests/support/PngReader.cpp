/*
 * Decodes PNG files through libpng's simplified API into packed grey or RGB rows, and reads the
 * colour type straight from the file header.
 */
#include "support/PngReader.h"

#include <png.h>

#include <cstdio>

namespace zerevuviv::test {

bool ReadPngGrey(const std::string& path, GreyImage& image) {
  png_image png{};
  // libpng checks this version, so it must be set before the read begins.
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_GRAY;
  image.width = int(png.width);
  image.height = int(png.height);
  // PNG_IMAGE_SIZE depends on the format, so the format has to be set first.
  image.grey.assign(PNG_IMAGE_SIZE(png), 0);
  const bool ok = png_image_finish_read(&png, nullptr, image.grey.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

bool ReadPngRgb(const std::string& path, RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image.width = int(png.width);
  image.height = int(png.height);
  // Three bytes a pixel here, as the format is RGB.
  image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
  const bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

int PngColourType(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  unsigned char head[26];
  const bool whole = std::fread(head, 1, sizeof head, file) == sizeof head;
  std::fclose(file);
  // A file shorter than 26 bytes gives -1; the signature itself is not checked.
  return whole ? head[25] : -1;  // IHDR: signature 8, length and type 8, width and height 8, depth 1
}

}  // namespace zerevuviv::test
