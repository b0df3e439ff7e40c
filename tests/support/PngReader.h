// Reads a PNG file into 8-bit grey levels, for comparing rendered pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zerevuviv::test {

struct GreyImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> grey;  // rows top first; 0 black, 255 white
  std::uint8_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? grey[std::size_t(y) * std::size_t(width) + std::size_t(x)]
                                                       : std::uint8_t(255);
  }
};

// Any colour type or depth, expanded and turned to grey. false when the
// file is not a readable PNG.
bool ReadPngGrey(const std::string& path, GreyImage& image);

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows top first, 3 bytes a pixel
  // White outside the image.
  void At(int x, int y, std::uint8_t (&pixel)[3]) const {
    for (int c = 0; c < 3; ++c)
      pixel[c] = x >= 0 && y >= 0 && x < width && y < height
                     ? rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + std::size_t(c)]
                     : std::uint8_t(255);
  }
};

// Any colour type or depth as 8-bit red, green and blue.
bool ReadPngRgb(const std::string& path, RgbImage& image);
// The PNG colour type of the file (0 grey, 2 RGB, 3 palette), -1 when it
// cannot be read.
int PngColourType(const std::string& path);

}  // namespace zerevuviv::test
