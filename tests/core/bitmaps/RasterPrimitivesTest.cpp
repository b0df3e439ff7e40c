/*
 * Checks the raster primitives that count ink, scale rows and bitmaps, OR one bitmap onto another
 * and fill rectangles in a band. Expected results come from small tables worked out by hand or
 * from slow loops that visit one pixel at a time through GetPixel and PutPixel. Pixels are packed
 * with the leftmost in a byte's highest bits, and ink is a set bit or, at greater depths, a
 * nonzero level. Each test builds its own buffers and, where it needs one, a generator with a
 * fixed seed, so the tests can run in any order and a failing random case comes back on the next
 * run.
 */
#include "bitmaps/RasterPrimitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "RasterTestSupport.h"

namespace zerevuviv {
namespace {

using test::DibPixel;
using test::GetPixel;
using test::GlyphFromArt;
using test::GlyphInk;
using test::KeepsInk;
using test::PaddedRowBytes;
using test::PutPixel;
using test::TGlyphArt;

// Packs one line of art as a one-row glyph: the bytes are rounded up to cover the width, and the
// unused low bits of the last byte are 0.
std::vector<std::uint8_t> RowFromArt(const std::string& art) { return GlyphFromArt({art}).bits; }

// The width has to be passed in because the bytes alone do not tell which trailing bits are
// padding.
std::string ArtFromRow(const std::vector<std::uint8_t>& row, int width) {
  std::string art;
  for (int x = 0; x < width; ++x) art += GetPixel(row.data(), x, 1) ? '#' : '.';
  return art;
}

// The generator is taken by reference, so successive calls continue one sequence; adding a call or
// changing a size alters all later data in that test.
std::vector<std::uint8_t> RandomBytes(std::mt19937& random, std::size_t n) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = std::uint8_t(byte(random));
  return bytes;
}

TEST(BitCountTable, HoldsTheOneBitsOfEveryByte) {
  for (int i = 0; i < 256; ++i) EXPECT_EQ(BitCountTable[i], __builtin_popcount(unsigned(i))) << i;
}

TEST(CountInk, CountsOnlyTheColumnsAndRowsAsked) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // The stride is the byte distance from one row to the next; x0 and width are in pixels and
    // need not fall on byte boundaries.
    int stride, x0, width, rows;
    std::uint32_t expected;
  };
  // In the three-row case the rectangle covers columns 2 to 10. Row F0 0F has ink there only in
  // columns 2 and 3, row FF FF in all 9, and row 81 00 only in column 7, hence 2 + 9 + 1.
  const std::vector<Case> cases = {
      {"pixels 3 and 4 of the first byte (mask 0x18)", {0x18, 0xFF}, 2, 3, 2, 1, 2},
      {"pixels 3 and 4 exclude their neighbours", {0xE7, 0xFF}, 2, 3, 2, 1, 0},
      {"x0 = 8, width 8: the second byte unmasked", {0xFF, 0x5A, 0xFF}, 3, 8, 8, 1, 4},
      {"a rectangle over three rows", {0xF0, 0x0F, 0xFF, 0xFF, 0x81, 0x00}, 2, 2, 9, 3, 2 + 9 + 1},
      {"the first masked byte, whole bytes and the last masked byte", {0x7F, 0xFF, 0xFF, 0xFE}, 4, 1, 30, 1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountInk(c.bytes.data(), c.stride, c.x0, c.width, c.rows), c.expected);
  }
}

TEST(CountInk, AgreesWithPixelCountingForEveryRectangleAndBothRowOrders) {
  std::mt19937 random(7);
  // 37 pixels leave 3 padding bits in the fifth byte. They are random too, so a count that runs
  // past the right edge can show up.
  const int width = 37, height = 6, rowBytes = 5;
  const std::vector<std::uint8_t> bits = RandomBytes(random, std::size_t(rowBytes * height));
  // Every column range is tried, but only the first rows 0, 2 and 4 with odd row counts, which
  // limits the number of combinations.
  for (int x0 = 0; x0 < width; ++x0)
    for (int w = 1; x0 + w <= width; ++w)
      for (int y0 = 0; y0 < height; y0 += 2)
        for (int rows = 1; y0 + rows <= height; rows += 2) {
          std::uint32_t expected = 0;
          for (int y = y0; y < y0 + rows; ++y)
            for (int x = x0; x < x0 + w; ++x) expected += GetPixel(bits.data() + y * rowBytes, x, 1);
          // The pointer given to CountInk addresses the first row visited, not the start of the
          // bitmap. With a negative stride that is the bottom row of the rectangle.
          ASSERT_EQ(CountInk(bits.data() + y0 * rowBytes, rowBytes, x0, w, rows), expected)
              << "x0 " << x0 << " width " << w << " y0 " << y0 << " rows " << rows;
          // The same rows visited from the last one upward.
          ASSERT_EQ(CountInk(bits.data() + (y0 + rows - 1) * rowBytes, -rowBytes, x0, w, rows), expected);
        }
}

// Cells wider than eight bytes are counted a word at a time: every start
// within a byte and around a word's edge, every width across the row.
TEST(CountInk, AgreesWithPixelCountingForCellsOfManyBytes) {
  std::mt19937 random(9);
  // 211 pixels fill 26 bytes and 3 bits of the 27th, so the widest cells end inside a byte that
  // also holds 5 random padding bits.
  const int width = 211, height = 3, rowBytes = 27;
  const std::vector<std::uint8_t> bits = RandomBytes(random, std::size_t(rowBytes * height));
  for (const int x0 : {0, 1, 2, 3, 4, 5, 6, 7, 8, 63, 64, 65, 71})
    for (int w = 1; x0 + w <= width; ++w) {
      std::uint32_t expected = 0;
      for (int y = 0; y < height; ++y)
        for (int x = x0; x < x0 + w; ++x) expected += GetPixel(bits.data() + y * rowBytes, x, 1);
      ASSERT_EQ(CountInk(bits.data(), rowBytes, x0, w, height), expected) << "x0 " << x0 << " width " << w;
    }
}

TEST(ScaleRow, MapsEachRunFromItsFirstToItsLastPixel) {
  struct Case {
    const char* name;
    std::string src;
    // firstCol and lastCol are scaled columns, both inclusive, and dstBit is the bit of dst where
    // firstCol lands. With firstCol 3 and dstBit 0, scaled column 127 is written at bit 124.
    int dstW, firstCol, lastCol, dstBit;
    std::string before, expected;
  };
  // Every expected string agrees with mapping source pixel x to column x * dstW / srcW, rounded
  // down. Reducing 16 to 4, pixel 10 gives 40 / 16 = 2, which is the second character when
  // firstCol is 1. Enlarging 4 to 12, pixel 3 gives column 9 and stays one pixel wide.
  const std::vector<Case> cases = {
      {"same width copies", "#..##...#.#", 11, 0, 10, 0, "...........", "#..##...#.#"},
      {"a lone pixel survives a reduction by 4", "........#.......", 4, 0, 3, 0, "....", "..#."},
      {"the last pixel is clamped into the row", "...............#", 4, 0, 3, 0, "....", "...#"},
      {"a run in the last pixels of the last cell", ".............##.", 4, 0, 3, 0, "....", "...#"},
      {"a run in the last pixels of a middle cell", "..........#.....", 4, 1, 2, 0, "..", ".#"},
      {"enlarging keeps a lone pixel one pixel wide", "#..#", 12, 0, 11, 0, "............", "#........#.."},
      {"a long run fills whole bytes", std::string(40, '#'), 40, 0, 39, 0, std::string(40, '.'),
       std::string(40, '#')},
      {"a run at odd bit offsets", std::string(3, '.') + std::string(30, '#'), 33, 0, 32, 0, std::string(33, '.'),
       std::string(3, '.') + std::string(30, '#')},
      {"only columns 2 and 3, placed from bit 1", "##########", 5, 2, 3, 1, "....", ".##."},
      {"ink already there stays", "....#...", 8, 0, 7, 0, "#......#", "#...#..#"},
      {"a blank row changes nothing", "........", 4, 0, 3, 0, "#..#", "#..#"},
      // Blank words are skipped whole: ink just after and inside them.
      {"ink after blank words", std::string(64, '.') + "#" + std::string(62, '.') + "#" + std::string(63, '.') + "#",
       192, 0, 191, 0, std::string(192, '.'),
       std::string(64, '.') + "#" + std::string(62, '.') + "#" + std::string(63, '.') + "#"},
      {"ink in a word's last pixel, the scan starting inside the first", std::string(127, '.') + "#", 128, 3, 127,
       0, std::string(125, '.'), std::string(124, '.') + "#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The destination starts from the art in before, not from blank, because ScaleRow adds ink to
    // what is there. Several cases depend on the old ink surviving.
    std::vector<std::uint8_t> dst = RowFromArt(c.before);
    ScaleRow(RowFromArt(c.src).data(), int(c.src.size()), dst.data(), c.dstW, c.firstCol, c.lastCol, c.dstBit);
    EXPECT_EQ(ArtFromRow(dst, int(c.before.size())), c.expected);
  }
}

// A device-independent destination of the given size and depth, all paper.
struct TDibBuffer {
  int width, height, depth;
  std::vector<std::uint8_t> bits;
  // Rows are padded to 4 bytes: 21 pixels at depth 4 are 84 bits and take 12 bytes. The zero fill
  // matters because scaling keeps whatever ink the buffer already holds.
  TDibBuffer(int w, int h, int d) : width(w), height(h), depth(d), bits(PaddedRowBytes(w, d, 4) * h, 0) {}
  // y counts from the top here, while the bottom row is stored first; DibPixel does the flip.
  unsigned At(int x, int y) const { return DibPixel(bits, width, height, depth, x, y); }
  // The view is built on a pointer into bits, so replace or resize bits before asking for a view,
  // not while one is in use.
  TBitmapView View() { return TBitmapView::Dib(bits.data(), width, height, depth); }
};

// The view is given a pointer to the glyph's own bytes, so the glyph has to stay alive while the
// view is used.
TConstBitmapView GlyphView(const TGlyphArt& glyph) {
  return TConstBitmapView::Glyph(glyph.bits.data(), glyph.width, glyph.height);
}

// Draws the complete scaled image at the destination's top left corner and passes on the result of
// ScaleBitmap, which is 0 when no needed source row was absent.
int Scale(const TGlyphArt& src, TDibBuffer& dst, int dstW, int dstH) {
  return ScaleBitmap(TRowWindow::Whole(TConstBitmapView::Glyph(src.bits.data(), src.width, src.height)), dstW, dstH,
                     {0, 0, dstW, dstH}, dst.View(), {0, 0});
}

TEST(ScaleBitmap, AtTheSameSizeTurnsInkIntoFullInkAtEveryDepth) {
  std::mt19937 random(11);
  // A width of 21 is not a multiple of 8, so the glyph rows end in padding, and the glyph's row
  // size differs from that of the 4-byte-aligned destination.
  const TGlyphArt glyph = test::RandomGlyph(random, 21, 13, 40);
  for (int depth : {1, 2, 4, 8}) {
    SCOPED_TRACE(depth);
    TDibBuffer dst(21, 13, depth);
    ASSERT_EQ(Scale(glyph, dst, 21, 13), 0);
    // With equal sizes each cell is a single source pixel, so only two levels can occur: 0, or the
    // largest of the depth, which is 1, 3, 15 or 255.
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 21; ++x) ASSERT_EQ(dst.At(x, y), GlyphInk(glyph, x, y) ? (1u << depth) - 1 : 0u);
  }
}

TEST(ScaleBitmap, GreyLevelsAreTheCellsShareOfInkRoundedUp) {
  struct Case {
    const char* name;
    TGlyphArt src;
    int dstW, dstH, depth;
    std::vector<unsigned> expected;  // row by row
  };
  // 10 does not divide by 3, so the cells differ in size. Full ink must still give 15 in all of
  // them, which holds only if each cell is measured against its own area.
  const TGlyphArt allInk = test::GlyphFrom(10, 10, [](int, int) { return true; });
  // Pixel (5, 1) lies in the right cell of the upper row when 8 x 8 is reduced to 2 x 2, so the
  // second level listed is the one that gets ink.
  const TGlyphArt onePixel = test::GlyphFrom(8, 8, [](int x, int y) { return x == 5 && y == 1; });
  const TGlyphArt halfInk = test::GlyphFrom(4, 4, [](int x, int) { return x < 2; });
  // The level is ink * largest level / cell area, rounded up so that a single pixel cannot vanish.
  // One pixel of 16 at depth 8 is 255 / 16 = 15.9, giving 16; 8 pixels of 16 at depth 4 are 7.5,
  // giving 8.
  const std::vector<Case> cases = {
      {"10 x 10 of ink reduced to 3 x 3", allInk, 3, 3, 4, std::vector<unsigned>(9, 15)},
      {"one pixel in a 4 x 4 cell at depth 4 is ceil(15/16)", onePixel, 2, 2, 4, {0, 1, 0, 0}},
      {"one pixel in a 4 x 4 cell at depth 8 is ceil(255/16)", onePixel, 2, 2, 8, {0, 16, 0, 0}},
      {"one pixel in a 4 x 4 cell at depth 2 is ceil(3/16)", onePixel, 2, 2, 2, {0, 1, 0, 0}},
      {"half of a cell is level 8 of 15", halfInk, 1, 1, 4, {8}},
      {"enlarging repeats source columns, no cell is empty", GlyphFromArt({"#."}), 5, 1, 4, {15, 15, 15, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDibBuffer dst(c.dstW, c.dstH, c.depth);
    ASSERT_EQ(Scale(c.src, dst, c.dstW, c.dstH), 0);
    std::vector<unsigned> levels;
    for (int y = 0; y < c.dstH; ++y)
      for (int x = 0; x < c.dstW; ++x) levels.push_back(dst.At(x, y));
    EXPECT_EQ(levels, c.expected);
  }
}

TEST(ScaleBitmap, OnePixelStrokesSurviveAnyReductionAtDepthOne) {
  for (int factor : {2, 3, 5, 7, 13}) {
    // The strokes lie on the first line, inside the image and on the last line, so both borders
    // are covered.
    for (int line : {0, 17, 38}) {
      SCOPED_TRACE("factor " + std::to_string(factor) + ", line " + std::to_string(line));
      // The scaled size is rounded up: 39 reduced by 2 gives 20 and by 7 gives 6, so most factors
      // produce a ratio that is not a whole number.
      const int size = 39, scaled = (size + factor - 1) / factor;
      const TGlyphArt vertical = test::GlyphFrom(size, size, [&](int x, int) { return x == line; });
      const TGlyphArt horizontal = test::GlyphFrom(size, size, [&](int, int y) { return y == line; });
      TDibBuffer v(scaled, scaled, 1), h(scaled, scaled, 1);
      ASSERT_EQ(Scale(vertical, v, scaled, scaled), 0);
      ASSERT_EQ(Scale(horizontal, h, scaled, scaled), 0);
      // Each scaled row must cross the vertical stroke exactly once, and each scaled column the
      // horizontal one. A sum of 0 means the stroke broke, and 2 means it was thickened.
      for (int i = 0; i < scaled; ++i) {
        int inkInRow = 0, inkInColumn = 0;
        for (int j = 0; j < scaled; ++j) {
          inkInRow += int(v.At(j, i));
          inkInColumn += int(h.At(i, j));
        }
        EXPECT_EQ(inkInRow, 1) << "row " << i;
        EXPECT_EQ(inkInColumn, 1) << "column " << i;
      }
    }
  }
}

TEST(ScaleBitmap, StopsAtTheFirstRowWhoseSourceRowsAreNotPresent) {
  const TGlyphArt glyph = test::GlyphFrom(4, 10, [](int, int) { return true; });
  // Four pixels fit in one byte, so a row number is also a byte offset into the glyph.
  const int rowBytes = 1, firstRow = 2, lastRow = 5;  // rows 2 .. 5 are in memory
  const std::uint8_t* present = glyph.bits.data() + firstRow * rowBytes;
  struct Case {
    // A result of 1 reports that drawing stopped at a row whose source was absent; 0 means that
    // all the rows asked for were drawn.
    int y0, rows, result;
    std::vector<unsigned> inkRows;  // scaled rows that got ink
  };
  // Reducing 10 rows to 5: scaled row k needs source rows 2k and 2k + 1.
  const std::vector<Case> cases = {
      {0, 3, 1, {}},       // row 0 needs rows 0 and 1
      {1, 2, 0, {1, 2}},   // rows 2 .. 5 suffice
      {1, 4, 1, {1, 2}},   // row 3 needs rows 6 and 7; rows 1 and 2 stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y0);
    TDibBuffer dst(2, 5, 4);
    // The view holds just 4 rows. The window adds that its first row is source row 2 and that the
    // full image has 10 rows, so the scale stays 10 to 5 rather than 4 to 5.
    const TRowWindow window{TConstBitmapView::Glyph(present, 4, lastRow - firstRow + 1), firstRow, 10};
    // Placing the part at row y0 puts scaled row k on destination row k, so the rows found below
    // can be compared directly with the scaled row numbers in the table.
    EXPECT_EQ(ScaleBitmap(window, 2, 5, {0, c.y0, 2, c.rows}, dst.View(), {0, c.y0}), c.result);
    std::vector<unsigned> inkRows;
    for (int y = 0; y < 5; ++y)
      if (dst.At(0, y) == 15 && dst.At(1, y) == 15) inkRows.push_back(unsigned(y));
    EXPECT_EQ(inkRows, c.inkRows);
  }
}

TEST(ScaleBitmap, APartPlacedAnywhereMatchesTheWholeScaledImage) {
  std::mt19937 random(3);
  const TGlyphArt glyph = test::RandomGlyph(random, 37, 29, 35);
  struct Part {
    // x0, y0, cols and rows select a part of the scaled image; dx and dy are where its top left
    // corner goes in the destination.
    int x0, y0, cols, rows, dx, dy;
  };
  // The last parts reach outside the scaled image or the destination.
  const std::vector<Part> parts = {{0, 0, 11, 9, 0, 0},  {3, 2, 5, 4, 7, 1},   {10, 8, 1, 1, 19, 19},
                                   {4, 0, 7, 9, 13, 6},  {-2, -3, 6, 6, 1, 1}, {6, 5, 20, 20, 15, 16},
                                   {0, 0, 11, 9, -4, -2}};
  for (int depth : {1, 2, 4, 8}) {
    // The whole image is drawn once per depth and serves as the reference for all parts. At depth
    // 1 only the first and the last part are compared with it.
    TDibBuffer whole(11, 9, depth);
    ASSERT_EQ(Scale(glyph, whole, 11, 9), 0);
    for (const Part& p : parts) {
      // Depth 1 maps runs inside the columns asked for, so only whole rows
      // are compared there.
      if (depth == 1 && (p.x0 != 0 || p.cols != 11)) continue;
      SCOPED_TRACE("depth " + std::to_string(depth) + ", part at " + std::to_string(p.x0) + "," +
                   std::to_string(p.y0));
      TDibBuffer dst(20, 20, depth);
      // Parts that reach outside the scaled image or the destination still return 0, since
      // clipping is not a missing source row.
      ASSERT_EQ(ScaleBitmap(TRowWindow::Whole(GlyphView(glyph)), 11, 9, {p.x0, p.y0, p.cols, p.rows}, dst.View(),
                            {p.dx, p.dy}),
                0);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
          // Maps a destination pixel back to its scaled pixel. A negative x0 or y0 keeps its
          // offset here: for the part at (-2, -3) placed at (1, 1), scaled pixel (0, 0) appears at
          // (3, 4). OrBlit treats a negative source position differently, by counting it as 0.
          const int sx = x - p.dx + p.x0, sy = y - p.dy + p.y0;
          const bool inPart = x - p.dx >= 0 && x - p.dx < p.cols && y - p.dy >= 0 && y - p.dy < p.rows &&
                              sx >= 0 && sx < 11 && sy >= 0 && sy < 9;
          ASSERT_EQ(dst.At(x, y), inPart ? whole.At(sx, sy) : 0u) << x << "," << y;
        }
    }
  }
}

TEST(ScaleBitmap, KeepsInkAlreadyInTheDestination) {
  std::mt19937 random(5);
  const TGlyphArt glyph = test::RandomGlyph(random, 30, 20, 30);
  for (int depth : {1, 4}) {
    TDibBuffer dst(13, 9, depth);
    // Random bytes of the same length replace the blank background, padding included, so old ink
    // lies both under the image and around it.
    dst.bits = RandomBytes(random, dst.bits.size());
    const std::vector<std::uint8_t> before = dst.bits;
    // The 10 x 7 image at (2, 1) leaves a margin on all four sides of the 13 x 9 destination.
    ASSERT_EQ(ScaleBitmap(TRowWindow::Whole(GlyphView(glyph)), 10, 7, {0, 0, 10, 7}, dst.View(), {2, 1}), 0);
    EXPECT_TRUE(KeepsInk(before, dst.bits));
  }
}

// OrBlit against a pixel-by-pixel OR: a negative sx or sy counts as 0, then
// every pixel of the rectangle lying in both bitmaps is ORed.
struct TBlitCase {
  // Sizes and positions are in pixels, the two aligns in bytes per row unit. The position and size
  // fields may be negative; a width or height below 1 draws nothing.
  int depth, srcW, srcH, srcAlign, dstW, dstH, dstAlign;
  bool srcBottomUp, dstBottomUp;
  int sx, sy, w, h, dx, dy;
};

// dst is taken by value, so the caller's bytes stay unchanged and can be handed to OrBlit as the
// same starting point.
std::vector<std::uint8_t> ReferenceBlit(const TBlitCase& c, const std::vector<std::uint8_t>& src,
                                        std::vector<std::uint8_t> dst) {
  const std::size_t srcStride = PaddedRowBytes(c.srcW, c.depth, c.srcAlign);
  const std::size_t dstStride = PaddedRowBytes(c.dstW, c.depth, c.dstAlign);
  // Raising a negative start to 0 leaves the width alone and does not move the destination: sx =
  // -2 with w = 3 copies source columns 0 to 2 to dx.
  const int sx = std::max(c.sx, 0), sy = std::max(c.sy, 0);
  for (int j = 0; j < c.h; ++j)
    for (int i = 0; i < c.w; ++i) {
      const int fromX = sx + i, fromY = sy + j, toX = c.dx + i, toY = c.dy + j;
      // The source needs no check for negative positions because sx and sy are already at least 0;
      // the destination needs all four, since dx and dy may be negative.
      if (fromX >= c.srcW || fromY >= c.srcH || toX < 0 || toY < 0 || toX >= c.dstW || toY >= c.dstH) continue;
      const int srcRow = c.srcBottomUp ? c.srcH - 1 - fromY : fromY;
      const int dstRow = c.dstBottomUp ? c.dstH - 1 - toY : toY;
      // PutPixel ORs the value in, so at depths above 1 two levels combine bit by bit: 5 onto 2
      // gives 7, and a lower level never replaces a higher one.
      PutPixel(dst.data() + dstRow * dstStride, toX, c.depth, GetPixel(src.data() + srcRow * srcStride, fromX, c.depth));
    }
  return dst;
}

void RunBlit(const TBlitCase& c, const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst) {
  OrBlit(TConstBitmapView::Padded(src.data(), c.srcW, c.srcH, c.depth, c.srcAlign, c.srcBottomUp),
         {c.sx, c.sy, c.w, c.h}, TBitmapView::Padded(dst.data(), c.dstW, c.dstH, c.depth, c.dstAlign, c.dstBottomUp),
         {c.dx, c.dy});
}

TEST(OrBlit, ClipsAtEveryEdge) {
  const TGlyphArt src = GlyphFromArt({"#.##.###", "##..#..#"});
  struct Case {
    const char* name;
    int sx, w, dx;
    std::string expectedRow0;
  };
  // With dx = -3 the first three source columns fall off the left edge, and columns 3 to 7 of the
  // top row, "#.###", land on columns 0 to 4.
  const std::vector<Case> cases = {
      {"dx = -3 starts with source column 3", 0, 8, -3, "#.###."},
      {"a source wider than the rest of the destination stops at its edge", 0, 8, 2, "..#.##"},
      {"a negative sx counts as 0", -2, 3, 0, "#.#..."},
      {"nothing when the rectangle misses the destination", 0, 8, 6, "......"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> dst(2, 0);  // 6 x 2 pixels, one byte per row, top row first
    // Only one row is asked for although the second source row has ink too, so a blit that ignores
    // the height would show up in dst[1].
    OrBlit(GlyphView(src), {c.sx, 0, c.w, 1}, TBitmapView::Glyph(dst.data(), 6, 2), {c.dx, 0});
    EXPECT_EQ(ArtFromRow({dst[0]}, 6), c.expectedRow0);
    EXPECT_EQ(dst[1], 0) << "a row outside the rectangle was written";
  }
}

TEST(OrBlit, AgreesWithPixelByPixelOrAtAnyOffsetDepthAndLayout) {
  std::mt19937 random(17);
  // All the values of a round come from one generator, so reordering or adding a draw changes
  // every later case of this seed.
  auto in = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 3000; ++round) {
    TBlitCase c;
    c.depth = std::vector<int>{1, 2, 4, 8}[std::size_t(in(0, 3))];
    c.srcW = in(1, 40), c.srcH = in(1, 6), c.dstW = in(1, 40), c.dstH = in(1, 6);
    c.srcAlign = in(0, 1) ? 4 : 1, c.dstAlign = in(0, 1) ? 4 : 1;
    c.srcBottomUp = in(0, 1), c.dstBottomUp = in(0, 1);
    // The ranges go past the largest bitmap, 40 x 6, on both sides, and include empty and negative
    // sizes, so many rounds are clipped and some draw nothing.
    c.sx = in(-5, 42), c.sy = in(-2, 7), c.w = in(-2, 45), c.h = in(-1, 8), c.dx = in(-45, 42), c.dy = in(-7, 7);
    // The padding bits of the source are random as well; any that leaked into the destination
    // could make the comparison fail.
    const std::vector<std::uint8_t> src = RandomBytes(random, PaddedRowBytes(c.srcW, c.depth, c.srcAlign) * c.srcH);
    std::vector<std::uint8_t> dst = RandomBytes(random, PaddedRowBytes(c.dstW, c.depth, c.dstAlign) * c.dstH);
    // The reference has to be computed before RunBlit, which changes dst in place.
    const std::vector<std::uint8_t> expected = ReferenceBlit(c, src, dst);
    RunBlit(c, src, dst);
    // Whole buffers are compared, so the destination's padding bits must also be unchanged.
    ASSERT_EQ(dst, expected) << "round " << round << ": depth " << c.depth << " src " << c.srcW << "x" << c.srcH
                             << " dst " << c.dstW << "x" << c.dstH << " from " << c.sx << "," << c.sy << " size "
                             << c.w << "x" << c.h << " to " << c.dx << "," << c.dy;
  }
}

TEST(OrBlit, DrawsNothingWhenTheDepthsDiffer) {
  const std::vector<std::uint8_t> src(8, 0xFF);
  std::vector<std::uint8_t> dst(8, 0);
  OrBlit(TConstBitmapView::Dib(src.data(), 8, 2, 4), {0, 0, 8, 2}, TBitmapView::Dib(dst.data(), 8, 2, 8), {0, 0});
  EXPECT_EQ(dst, std::vector<std::uint8_t>(8, 0));
}

TEST(FillBandRect, FillsOnlyTheRectangleInsideTheBand) {
  struct Case {
    const char* name;
    // Width and height come before the position, as in the call to FillBandRect; x and y are view
    // coordinates, not positions within the bitmap.
    int w, h, x, y;
  };
  // The band: view columns 10 .. 29, rows 100 .. 105.
  const std::vector<Case> cases = {
      {"inside", 4, 2, 14, 101},
      {"wholly above the band", 5, 5, 12, 90},
      {"zero width", 0, 3, 12, 101},
      {"negative height", 3, -2, 12, 103},
      {"partly left of the band", 8, 1, 5, 100},
      {"over the band's right and lower edges", 10, 10, 25, 104},
      {"covering the whole band", 100, 100, -20, 50},
      {"huge sizes", 2147483647, 2147483647, 12, 102},
  };
  std::mt19937 random(23);
  for (int depth : {1, 4, 8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(depth));
      // The band fills the first 6 stored rows. The 3 rows stored after them are the upper part of
      // a bottom-up bitmap and must keep their random bytes.
      const int bitmapWidth = 20, bandHeight = 6, bitmapHeight = 9;  // rows above the band stay untouched
      const std::size_t stride = PaddedRowBytes(bitmapWidth, depth, 4);
      std::vector<std::uint8_t> bits = RandomBytes(random, stride * bitmapHeight);
      std::vector<std::uint8_t> expected = bits;
      // Row 105 is stored first and row 100 sixth, so the inside case, columns 14 to 17 of rows
      // 101 and 102, lands in bitmap columns 4 to 7 of stored rows 4 and 3. The ends are added in
      // 64 bits because 12 + 2147483647 does not fit in an int.
      for (int y = 100; y < 106; ++y)
        for (int x = 10; x < 30; ++x)
          if (x >= c.x && std::int64_t(x) < std::int64_t(c.x) + c.w && y >= c.y &&
              std::int64_t(y) < std::int64_t(c.y) + c.h)
            PutPixel(expected.data() + (105 - y) * stride, x - 10, depth, (1u << depth) - 1);
      // The last four values are the band's left, top, right and bottom in view coordinates; right
      // and bottom are exclusive.
      TBand band{bits.data(), bitmapWidth, depth, 10, 100, 30, 100 + bandHeight};
      FillBandRect(band, c.w, c.h, c.x, c.y);
      EXPECT_EQ(bits, expected);
    }
  }
}

TEST(FillBandRect, DoesNothingWithoutABand) {
  std::vector<std::uint8_t> bits(16, 0);
  // No bitmap belongs to this band, so the call passes simply by returning; the check of bits
  // below concerns the second call.
  FillBandRect(TBand{}, 5, 5, 0, 0);
  FillBandRect(TBand{bits.data(), 8, 1, 0, 0, 0, 0}, 5, 5, 0, 0);  // an empty band rectangle
  EXPECT_EQ(bits, std::vector<std::uint8_t>(16, 0));
}

}  // namespace
}  // namespace zerevuviv
