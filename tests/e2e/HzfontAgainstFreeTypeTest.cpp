// Outline files made by hzfont from AR PL UMing, scan-converted by our own
// converter, against FreeType's monochrome rendering of the same characters
// at the same cell size.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "writers/FaceOutlines.h"
#include "fonts/Gb2312Unicode.h"
#include "fonts/OutlineFont.h"
#include "fonts/OutlineScan.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

const char* const UmingPath = "/usr/share/fonts/truetype/arphic/uming.ttc";
constexpr int Cell = 48;  // pixels, width and height

using TInk = std::vector<bool>;  // Cell x Cell, row by row

// FreeType's own picture of `character` in the cell, the em square's top
// (`top` font units above the baseline) on the cell's top edge.
TInk FreeTypeInk(FT_Face face, char32_t character, double top) {
  TInk ink(Cell * Cell, false);
  const double topPixels = top * Cell / face->units_per_EM;
  const int topRow = int(std::ceil(topPixels));
  FT_Vector shift = {0, FT_Pos(std::lround((topRow - topPixels) * 64))};  // the em top onto a pixel edge
  FT_Set_Transform(face, nullptr, &shift);
  if (FT_Load_Char(face, FT_ULong(character), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) != 0)
    return ink;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  for (unsigned j = 0; j < bitmap.rows; ++j)
    for (unsigned i = 0; i < bitmap.width; ++i) {
      const int x = face->glyph->bitmap_left + int(i), y = topRow - face->glyph->bitmap_top + int(j);
      const bool on = (bitmap.buffer[j * unsigned(bitmap.pitch) + i / 8] >> (7 - i % 8)) & 1;
      if (on && x >= 0 && x < Cell && y >= 0 && y < Cell) ink[std::size_t(y * Cell + x)] = true;
    }
  return ink;
}

TInk ScanInk(TOutlineFont& font, int code) {
  std::vector<std::uint8_t> bitmap, work(65520);
  EXPECT_EQ(RenderOutlineGlyph(font, code, Cell, Cell, bitmap, work), 0) << "code " << code;
  TInk ink(Cell * Cell, false);
  const int rowBytes = (Cell + 7) / 8;
  for (int y = 0; y < Cell; ++y)
    for (int x = 0; x < Cell; ++x)
      ink[std::size_t(y * Cell + x)] = (bitmap[std::size_t(y * rowBytes + x / 8)] >> (7 - x % 8)) & 1;
  return ink;
}

// Ink of `ink` with a neighbour (or itself) inked: the picture grown by one
// pixel all round.
TInk Grown(const TInk& ink) {
  TInk grown(ink.size(), false);
  for (int y = 0; y < Cell; ++y)
    for (int x = 0; x < Cell; ++x)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && nx < Cell && ny >= 0 && ny < Cell && ink[std::size_t(ny * Cell + nx)])
            grown[std::size_t(y * Cell + x)] = true;
        }
  return grown;
}

TEST(HzfontAgainstFreeType, ScanConvertedGlyphsMatchFreeTypesRendering) {
  if (!std::filesystem::exists(UmingPath)) GTEST_SKIP() << "AR PL UMing is not installed";
  TempDir dir;
  const test::ProcessResult made =
      test::RunProcess({test::BinDir() + "/hzfont", "-e", "-o", dir.Path(), "--level1", "UMING1.HZ", UmingPath});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  std::vector<std::uint32_t> index;
  TOutlineFont font(index);
  ASSERT_EQ(font.Open(dir.File("UMING1.HZ")), 0);

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, UmingPath, 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, Cell, Cell), 0);
  TFaceOutlines outlines;
  ASSERT_FALSE(outlines.Open(UmingPath, 0));
  const double top = outlines.Mapping(256).top;

  const std::vector<char32_t> characters = Gb2312RangeToUnicode(Gb2312Level1);
  long equal = 0, pixels = 0, both = 0, either = 0, theirInk = 0, ourInk = 0, ourNear = 0;
  double worstIoU = 1;
  int worstCode = -1, glyphs = 0;
  for (int code = 0; code < 3755; code += 53) {  // 71 hanzi spread over the level
    const TInk ours = ScanInk(font, code), theirs = FreeTypeInk(face, characters[std::size_t(code)], top);
    long glyphBoth = 0, glyphEither = 0;
    const TInk near = Grown(theirs);
    for (std::size_t p = 0; p < ours.size(); ++p) {
      theirInk += theirs[p];
      ourInk += ours[p];
      ourNear += ours[p] && near[p];
      equal += ours[p] == theirs[p];
      glyphBoth += ours[p] && theirs[p];
      glyphEither += ours[p] || theirs[p];
    }
    ASSERT_GT(glyphEither, 0) << "code " << code << " has no ink";
    pixels += long(ours.size());
    both += glyphBoth;
    either += glyphEither;
    ++glyphs;
    const double iou = double(glyphBoth) / double(glyphEither);
    if (iou < worstIoU) worstIoU = iou, worstCode = code;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  const double agreement = double(equal) / double(pixels), iou = double(both) / double(either);
  const double covered = double(both) / double(theirInk), near = double(ourNear) / double(ourInk);
  std::printf("hzfont vs FreeType at %dx%d, %d glyphs: %.4f of pixels equal, ink IoU %.4f, worst IoU %.4f (code %d); "
              "%.4f of FreeType's ink is ours, %.4f of ours within a pixel of FreeType's\n",
              Cell, Cell, glyphs, agreement, iou, worstIoU, worstCode, covered, near);
  // Points rounded to the 256-unit grid move an edge by at most 48/512 of a
  // pixel. But our converter inks every pixel an edge passes through, and
  // maps a point to the pixel that contains it, while FreeType inks only
  // pixels whose centre lies inside: our strokes come out about one pixel
  // bolder, mostly on their right and lower sides. At 48 pixels, where a
  // stroke is 2 to 4 pixels wide, that alone costs some 12 % of all pixels
  // and a third of the ink union, so equality and IoU get loose floors (0.85
  // and 0.55, 0.45 for the worst glyph); what must hold tightly is that
  // FreeType's ink is ours and ours lies within a pixel of FreeType's, which
  // a misplaced, misscaled or wrongly filled glyph breaks at once.
  EXPECT_GE(agreement, 0.85);
  EXPECT_GE(iou, 0.55);
  EXPECT_GE(worstIoU, 0.45);
  EXPECT_GE(covered, 0.97);
  EXPECT_GE(near, 0.98);
}

// Every position of every range, from both faces, scan-converts without an
// error at small and large cells: the vertex rules see every contour that
// rounding to the grid produced as closed and well-formed.
TEST(HzfontAgainstFreeType, EveryGlyphOfBothFacesScanConverts) {
  const std::string ukai = "/usr/share/fonts/truetype/arphic/ukai.ttc";
  if (!std::filesystem::exists(UmingPath) || !std::filesystem::exists(ukai)) GTEST_SKIP() << "AR PL fonts missing";
  TempDir dir;
  for (const std::string& face : {std::string(UmingPath), ukai}) {
    const test::ProcessResult made = test::RunProcess({test::BinDir() + "/hzfont", "-e", "-o", dir.Path(), "--symbols",
                                                       "S.HZ", "--level1", "L1.HZ", "--level2", "L2.HZ", face});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char* name : {"S.HZ", "L1.HZ", "L2.HZ"}) {
      SCOPED_TRACE(face + " " + name);
      std::vector<std::uint32_t> index;
      TOutlineFont font(index);
      ASSERT_EQ(font.Open(dir.File(name)), 0);
      std::vector<std::uint8_t> bitmap, work(65520);
      int failures = 0;
      for (int code = 0; code < font.Count(); ++code)
        for (int size : {12, 24, 64}) {
          const int e = RenderOutlineGlyph(font, code, size, size, bitmap, work);
          if (e != 0 && ++failures <= 5) ADD_FAILURE() << "code " << code << " at " << size << ": error " << e;
        }
      EXPECT_EQ(failures, 0);
    }
  }
}

}  // namespace
}  // namespace zerevuviv
