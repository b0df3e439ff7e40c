#include "platform/MemoryDevice.h"
#include "platform/PngImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/bitmaps/RasterTestSupport.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

const TRgbColor White{255, 255, 255};
const TRgbColor Blue{0, 0, 255};

// A 4-bit bitmap of 3 x 3 pixels whose pixel (x, y) (y from the top) has the
// value 1 + x + 3y, coloured grey 10 * value.
TDib NumberedDib() {
  TDib dib;
  dib.width = 3;
  dib.height = 3;
  dib.depth = 4;
  for (int v = 0; v < 16; ++v) dib.colors.push_back(TRgbColor{std::uint8_t(10 * v), std::uint8_t(10 * v), std::uint8_t(10 * v)});
  dib.bits.assign(dib.RowBytes() * 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      test::PutPixel(dib.bits.data() + (2 - y) * dib.RowBytes(), x, 4, unsigned(1 + x + 3 * y));
  return dib;
}

// The image as numbers: the value whose grey each pixel shows, 0 for white.
std::vector<std::string> Values(const TMemoryDevice& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.Height(); ++y) {
    std::string row;
    for (int x = 0; x < image.Width(); ++x) {
      const TRgbColor c = image.Color(x, y);
      row += c == White ? '.' : char('0' + c.red / 10);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(MemoryDevice, ReceivesBottomUpBandsTopRowFirstAndClipsThem) {
  struct Case {
    const char* name;
    int x, y, width, height, srcX, srcY, firstScan, scanCount;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"the whole bitmap", 0, 0, 3, 3, 0, 0, 0, 3, {"123.", "456.", "789.", "...."}},
      {"clipped at the image's left and top", -1, -1, 3, 3, 0, 0, 0, 3, {"56..", "89..", "....", "...."}},
      {"clipped at the image's right and bottom", 2, 2, 3, 3, 0, 0, 0, 3, {"....", "....", "..12", "..45"}},
      {"the lowest two rows from (1, 0)", 0, 0, 2, 2, 1, 0, 0, 3, {"56..", "89..", "....", "...."}},
      {"only scan lines 1 and 2 supplied", 0, 0, 3, 3, 0, 0, 1, 2, {"123.", "456.", "....", "...."}},
      {"a rectangle larger than the bitmap", 0, 0, 4, 4, 0, 0, 0, 3, {"....", "123.", "456.", "789."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryDevice image(4, 4);
    image.SetDIBitsToDevice(c.x, c.y, c.width, c.height, c.srcX, c.srcY, c.firstScan, c.scanCount, NumberedDib());
    EXPECT_EQ(Values(image), c.expected);
  }
}

TEST(MemoryDevice, DrawsTheFrameDottedAndAndedWithThePen) {
  TMemoryDevice image(6, 5);
  TDib black;
  black.width = 1;
  black.height = 5;
  black.depth = 1;
  black.colors = {White, TRgbColor{0, 0, 0}};
  black.bits.assign(black.RowBytes() * 5, 0x80);
  image.SetDIBitsToDevice(0, 0, 1, 5, 0, 0, 0, 5, black);  // column 0 is ink
  image.DrawDottedFrame(4, 3, Blue);
  std::vector<std::string> shown;
  for (int y = 0; y < 5; ++y) {
    std::string row;
    for (int x = 0; x < 6; ++x) {
      const TRgbColor c = image.Color(x, y);
      row += c == White ? '.' : c == Blue ? 'b' : c == TRgbColor{0, 0, 0} ? '#' : '?';
    }
    shown.push_back(row);
  }
  // Path (0,0) (0,3) (4,3) (4,0) (0,0), a dot on every other pixel of it.
  EXPECT_EQ(shown, (std::vector<std::string>{"#.b.b.", "#.....", "#...b.", "#b.b..", "#....."}));

  TMemoryDevice small(2, 2);
  small.DrawDottedFrame(-10, 50, Blue);  // mostly outside: only what lies inside is drawn
  EXPECT_EQ(small.Color(0, 0), Blue);
  EXPECT_EQ(small.Color(0, 1), White);
}

// A frame far larger than the image (a hostile postamble's page size) is
// drawn in the time of the image, not of the frame, and a frame partly
// outside keeps the dots where a large enough image has them.
TEST(MemoryDevice, FrameOutsideTheImageCostsNothingAndKeepsTheDots) {
  struct Case {
    int right, bottom;
  };
  const std::vector<Case> cases = {{40, 30}, {-10, 50}, {5, -3}, {-7, -9}, {6, 4}, {3, 0}, {0, 0}, {100, 2}};
  constexpr int Small = 7, Large = 120;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.right) + " x " + std::to_string(c.bottom));
    TMemoryDevice small(Small, Small - 1), large(Large, Large);
    small.DrawDottedFrame(c.right, c.bottom, Blue);
    large.DrawDottedFrame(c.right, c.bottom, Blue);
    for (int y = 0; y < small.Height(); ++y)
      for (int x = 0; x < small.Width(); ++x) EXPECT_EQ(small.Color(x, y), large.Color(x, y)) << x << "," << y;
  }

  constexpr int Huge = 2147483647;
  TMemoryDevice image(2, 2);
  image.DrawDottedFrame(Huge, Huge, Blue);
  // The path's first dot; (1, 0) is the last step of the path, an odd one.
  EXPECT_EQ(image.Color(0, 0), Blue);
  EXPECT_EQ(image.Color(1, 0), White);
  EXPECT_EQ(image.Color(0, 1), White);
  EXPECT_EQ(image.Color(1, 1), White);
}

// An image of part of the device, with its origin there, holds exactly the
// pixels that an image of the whole device has in that part: bands and the
// frame's dots alike (the page view paints its update rectangle this way).
TEST(MemoryDevice, ImageOfAPartEqualsThatPartOfTheWholeImage) {
  struct Case {
    int x, y, width, height;
  };
  const std::vector<Case> parts = {{0, 0, 9, 8}, {3, 2, 4, 3}, {5, 1, 4, 7}, {1, 6, 8, 2}, {8, 7, 1, 1}};
  auto draw = [](TMemoryDevice& image) {
    image.SetDIBitsToDevice(1, 1, 3, 3, 0, 0, 0, 3, NumberedDib());
    image.SetDIBitsToDevice(5, 4, 3, 3, 0, 0, 0, 3, NumberedDib());
    image.DrawDottedFrame(8, 6, Blue);
  };
  TMemoryDevice whole(9, 8);
  draw(whole);
  for (const Case& c : parts) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    TMemoryDevice part(c.width, c.height);
    part.SetOrigin(c.x, c.y);
    draw(part);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) EXPECT_EQ(part.Color(x, y), whole.Color(c.x + x, c.y + y)) << x << "," << y;
  }
}

struct TDecoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  png_uint_32 format = 0;
};

TDecoded Decode(const std::vector<std::uint8_t>& png) {
  TDecoded result;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return result;
  result.format = image.format;
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return result;
  result.width = int(image.width);
  result.height = int(image.height);
  return result;
}

TEST(MemoryDevice, WritesGreyImagesAsGreyPngAndOthersWithAPalette) {
  for (bool framed : {false, true}) {
    SCOPED_TRACE(framed ? "with the blue frame" : "grey only");
    TMemoryDevice image(5, 4);
    image.SetDIBitsToDevice(1, 1, 3, 3, 0, 0, 0, 3, NumberedDib());
    if (framed) image.DrawDottedFrame(4, 3, Blue);
    EXPECT_EQ(image.IsGrey(), !framed);
    const TDecoded decoded = Decode(EncodePng(image));
    ASSERT_EQ(decoded.width, 5);
    ASSERT_EQ(decoded.height, 4);
    EXPECT_EQ((decoded.format & PNG_FORMAT_FLAG_COLOR) != 0, framed);
    EXPECT_EQ((decoded.format & PNG_FORMAT_FLAG_COLORMAP) != 0, framed);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        const std::uint8_t* p = &decoded.rgb[std::size_t((y * 5 + x) * 3)];
        const TRgbColor c = image.Color(x, y);
        ASSERT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{c.red, c.green, c.blue})) << x << "," << y;
      }
  }
}

TEST(MemoryDevice, WritePngReportsWhyItFailed) {
  TempDir dir;
  TMemoryDevice image(3, 2);
  std::string error;
  EXPECT_TRUE(WritePng(image, dir.File("page.png"), error)) << error;
  EXPECT_FALSE(WritePng(image, dir.File("missing/page.png"), error));
  EXPECT_NE(error.find("missing/page.png"), std::string::npos) << error;
  TMemoryDevice empty(0, 0);
  EXPECT_FALSE(WritePng(empty, dir.File("empty.png"), error));
  EXPECT_EQ(error, "the image is empty");
}

// Pages are mostly paper, and the band copy and the PNG rows take long runs
// of it whole: rows of 150 pixels with ink at run edges, copied from an
// odd source column to an odd image column, must come out pixel for pixel,
// at each band depth and in each PNG layout (1-bit, 4-bit ramp, 8-bit grey).
TEST(MemoryDevice, KeepsInkBetweenRunsOfPaperInTheCopyAndInThePng) {
  constexpr int Width = 150, Height = 3, SrcX = 3, ToX = 5;
  const std::vector<int> inkColumns = {0, 3, 4, 7, 8, 10, 11, 18, 19, 66, 67, 100, 130, 146, 149};
  for (const int depth : {1, 4, 8}) {
    SCOPED_TRACE("band depth " + std::to_string(depth));
    const unsigned maxValue = (1u << depth) - 1;
    // A ramp of 17 steps at depth 4 (a 4-bit PNG); at depth 8 greys off
    // that ramp (an 8-bit PNG).
    auto greyOf = [&](unsigned value) {
      return std::uint8_t(depth == 1 ? 255 * (1 - value) : depth == 4 ? 255 - 17 * value : 255 - value / 2);
    };
    TDib dib;
    dib.width = Width;
    dib.height = Height;
    dib.depth = depth;
    for (unsigned v = 0; v <= maxValue; ++v) dib.colors.push_back(TRgbColor{greyOf(v), greyOf(v), greyOf(v)});
    dib.bits.assign(dib.RowBytes() * Height, 0);
    // Row 0 has every ink column, row 1 only paper, row 2 the last column.
    auto valueAt = [&](int x, int y) -> unsigned {
      const bool ink = y == 0 ? std::find(inkColumns.begin(), inkColumns.end(), x) != inkColumns.end()
                              : y == 2 && x == Width - 1;
      return ink ? 1 + unsigned(x) % maxValue : 0;
    };
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        test::PutPixel(dib.bits.data() + std::size_t(Height - 1 - y) * dib.RowBytes(), x, depth, valueAt(x, y));

    TMemoryDevice image(Width + 10, Height);
    image.SetDIBitsToDevice(ToX, 0, Width - SrcX, Height, SrcX, 0, 0, Height, dib);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const int from = x - ToX + SrcX;
        const std::uint8_t grey = x >= ToX && from < Width ? greyOf(valueAt(from, y)) : 255;
        ASSERT_EQ(image.Color(x, y), (TRgbColor{grey, grey, grey})) << x << "," << y;
      }
    const TDecoded decoded = Decode(EncodePng(image));
    ASSERT_EQ(decoded.width, image.Width());
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < image.Width(); ++x)
        ASSERT_EQ(decoded.rgb[std::size_t((y * image.Width() + x) * 3)], image.Color(x, y).red) << x << "," << y;
  }
}

TEST(MemoryDevice, UsesTheNearestColourOnceAllColoursAreTaken) {
  TMemoryDevice image(16, 20);
  TDib dib;
  dib.width = 16;
  dib.height = 1;
  dib.depth = 8;
  dib.bits.assign(dib.RowBytes(), 0);
  for (int x = 0; x < 16; ++x) dib.bits[std::size_t(x)] = std::uint8_t(x);
  // 20 rows of 16 new reds each: more than 256 colours in all.
  for (int row = 0; row < 20; ++row) {
    dib.colors.clear();
    for (int v = 0; v < 256; ++v) dib.colors.push_back(TRgbColor{std::uint8_t(row * 16 + v % 16), 0, 0});
    image.SetDIBitsToDevice(0, row, 16, 1, 0, 0, 0, 1, dib);
  }
  EXPECT_EQ(image.Colors().size(), std::size_t(TMemoryDevice::MaxColors));
  EXPECT_EQ(image.Color(5, 3), (TRgbColor{53, 0, 0}));
  // White and 255 reds fill the list: red 255 of row 15 gets red 254.
  EXPECT_EQ(image.Color(14, 15), (TRgbColor{254, 0, 0}));
  EXPECT_EQ(image.Color(15, 15), (TRgbColor{254, 0, 0}));
  // Row 19 asks for reds 304 .. 319 mod 256 = 48 .. 63, already held.
  EXPECT_EQ(image.Color(5, 19), (TRgbColor{std::uint8_t(19 * 16 + 5), 0, 0}));
}

}  // namespace
}  // namespace zerevuviv
