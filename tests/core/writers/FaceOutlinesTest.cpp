// Outline font files from TrueType / OpenType faces: quadratics raised to
// cubics, design points on the grid with wrap-around steps, GB2312 positions
// as Unicode, and files of every kind that read back the same.
#include "writers/FaceOutlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fonts/OutlineFont.h"
#include "fonts/OutlineScan.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

const char* const UmingPath = "/usr/share/fonts/truetype/arphic/uming.ttc";

TFontPoint Quadratic(const TFontPoint& p0, const TFontPoint& q, const TFontPoint& p2, double t) {
  const double a = 1 - t;
  return {a * a * p0.x + 2 * a * t * q.x + t * t * p2.x, a * a * p0.y + 2 * a * t * q.y + t * t * p2.y};
}
TFontPoint Cubic(const TFontCubic& c, double t) {
  const double a = 1 - t;
  const auto at = [&](double p0, double p1, double p2, double p3) {
    return a * a * a * p0 + 3 * a * a * t * p1 + 3 * a * t * t * p2 + t * t * t * p3;
  };
  return {at(c.p0.x, c.c1.x, c.c2.x, c.p3.x), at(c.p0.y, c.c1.y, c.c2.y, c.p3.y)};
}

TEST(RaiseQuadratic, TracesTheSameCurveAtEveryParameter) {
  struct Case {
    TFontPoint p0, q, p2;
  };
  const std::vector<Case> cases = {
      {{0, 0}, {50, 100}, {100, 0}},
      {{-300, 17}, {1024, -2048}, {5, 900}},
      {{10, 10}, {10, 10}, {10, 10}},    // a point
      {{0, 0}, {30, 30}, {90, 90}},      // straight
      {{700, 120}, {-45.5, 3.25}, {700, 120}},  // out and back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q.x);
    const TFontCubic cubic = RaiseQuadratic(c.p0, c.q, c.p2);
    EXPECT_EQ(cubic.p0.x, c.p0.x);
    EXPECT_EQ(cubic.p3.y, c.p2.y);
    for (int k = 0; k <= 32; ++k) {
      const double t = k / 32.0;
      const TFontPoint want = Quadratic(c.p0, c.q, c.p2, t), got = Cubic(cubic, t);
      EXPECT_NEAR(got.x, want.x, 1e-9) << "t = " << t;
      EXPECT_NEAR(got.y, want.y, 1e-9) << "t = " << t;
    }
  }
}

TEST(DesignGrid, StepsWrapAroundTheGrid) {
  struct Case {
    int from, to, grid, byte;
  };
  const std::vector<Case> cases = {
      {0, 255, 256, 255}, {255, 0, 256, 1}, {5, 4, 256, 255}, {0, 0, 256, 0},
      {5, 4, 100, 99},    {99, 0, 100, 1},  {10, 200, 256, 190}, {200, 10, 256, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " on " + std::to_string(c.grid));
    EXPECT_EQ(OutlineStepByte(c.from, c.to, c.grid), c.byte);
  }
}

// Long moves in every direction come back from the reader as the points
// they were written as: at one pixel per design unit the pixel position is
// the design position.
TEST(DesignGrid, EveryMoveOfTheGridReadsBackExactly) {
  for (int grid : {256, 200, 17}) {
    SCOPED_TRACE(grid);
    const int g = grid - 1;
    const OutlineGlyph glyph = {OutlineContour{
        {g, 0}, {LineTo(0, g), LineTo(g, g), CurveTo({0, 0}, {g, g / 2}, {1, 1}), LineTo(g / 2, 0)}}};
    TOutlineFontWriter writer(TOutlineKind::KeyIndexed, grid, grid);
    writer.AddGlyph(0, glyph);
    TempDir dir;
    ASSERT_TRUE(writer.WriteFile(dir.File("grid.hz")));
    std::vector<std::uint32_t> index;
    TOutlineFont font(index);
    ASSERT_EQ(font.Open(dir.File("grid.hz")), 0);
    ASSERT_EQ(font.BeginGlyph(0, grid, grid), 0);
    std::vector<TPixelPoint> points;
    for (TOutlineStep step; font.NextPoint(step) == 0 && step.event == TOutlineEvent::Point;) points.push_back(step.point);
    ASSERT_GE(points.size(), 5u);
    EXPECT_EQ(points[0], (TPixelPoint{g, 0}));
    EXPECT_EQ(points[1], (TPixelPoint{0, g}));
    EXPECT_EQ(points[2], (TPixelPoint{g, g}));
    EXPECT_EQ(points[points.size() - 2], (TPixelPoint{1, 1}));  // the curve's end
    EXPECT_EQ(points.back(), (TPixelPoint{g / 2, 0}));
  }
}

TEST(DesignGrid, TheEmSquareFillsTheGrid) {
  const TDesignMapping mapping{256, 1000, 800};  // em 1000 units, top 800 above the baseline
  struct Case {
    TFontPoint p;
    OutlineDesignPoint want;
  };
  const std::vector<Case> cases = {
      {{0, 800}, {0, 0}},         // top-left corner of the em
      {{500, 0}, {128, 205}},     // 800 * 0.256 = 204.8 rounds up
      {{999, -199}, {255, 255}},  // bottom-right, inside
      {{1000, -200}, {255, 255}}, // the far edges stay inside the grid
      {{-40, 900}, {0, 0}},       // beyond the em: held at the edge
      {{1.9, 798.1}, {0, 0}},     // 0.486 rounds down
      {{2.0, 798.0}, {1, 1}},     // 0.512 rounds up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    const OutlineDesignPoint got = mapping.Map(c.p);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
  }
}

TEST(ContourBuilder, KeepsOnlyWhatTheGridCanShow) {
  const TDesignMapping mapping{100, 100, 100};  // one design unit per font unit, y flipped
  TContourBuilder builder(mapping);
  // A square closed explicitly back to its start, as FreeType reports it.
  builder.MoveTo({10, 90});
  builder.LineTo({50, 90});
  builder.LineTo({50.2, 90.3});  // rounds onto the previous point
  builder.QuadTo({50, 50}, {10, 50});
  builder.CubicTo({10, 50.4}, {10.3, 50}, {10, 50});  // vanishes on the grid
  builder.CubicTo({10, 50}, {10, 90}, {10, 90});      // straight: a line
  // A contour that shrinks to one point draws nothing.
  builder.MoveTo({70, 70});
  builder.LineTo({70.4, 70.4});
  builder.LineTo({70, 70});
  const OutlineGlyph glyph = builder.Finish();
  ASSERT_EQ(glyph.size(), 1u);
  const OutlineContour& square = glyph[0];
  EXPECT_EQ(square.start, (OutlineDesignPoint{10, 10}));
  ASSERT_EQ(square.segments.size(), 2u);  // the closing line back to the start is implicit
  EXPECT_FALSE(square.segments[0].curve);
  EXPECT_EQ(square.segments[0].to, (OutlineDesignPoint{50, 10}));
  ASSERT_TRUE(square.segments[1].curve);
  // The quadratic's control point (50, 50) two thirds of the way from each end.
  EXPECT_EQ(square.segments[1].c1, (OutlineDesignPoint{50, 37}));
  EXPECT_EQ(square.segments[1].c2, (OutlineDesignPoint{37, 50}));
  EXPECT_EQ(square.segments[1].to, (OutlineDesignPoint{10, 50}));
}

TEST(Gb2312Unicode, PositionsBecomeTheirCharacters) {
  const std::vector<char32_t> symbols = Gb2312RangeToUnicode(Gb2312Symbols);
  const std::vector<char32_t> level1 = Gb2312RangeToUnicode(Gb2312Level1);
  const std::vector<char32_t> level2 = Gb2312RangeToUnicode(Gb2312Level2);
  ASSERT_EQ(symbols.size(), 1410u);
  ASSERT_EQ(level1.size(), 3760u);
  ASSERT_EQ(level2.size(), 3008u);
  EXPECT_EQ(Gb2312Level1.FirstSequence(), 1410);
  EXPECT_EQ(Gb2312Level2.FirstSequence(), 5170);
  const auto at = [](const std::vector<char32_t>& range, int firstRow, int row, int cell) {
    return range[std::size_t((row - firstRow) * 94 + cell - 1)];
  };
  struct Case {
    const char* what;
    char32_t got, want;
  };
  const std::vector<Case> cases = {
      {"row 16 cell 1 啊", at(level1, 16, 16, 1), U'啊'},
      {"row 1 cell 1 ideographic space", at(symbols, 1, 1, 1), U'\u3000'},
      {"row 1 cell 2 、", at(symbols, 1, 1, 2), U'、'},
      {"row 3 cell 1 ！", at(symbols, 1, 3, 1), U'！'},
      {"row 2 cell 17 ⒈", at(symbols, 1, 2, 17), U'⒈'},
      {"row 55 cell 89 座", at(level1, 16, 55, 89), U'座'},
      {"row 87 cell 94 齄", at(level2, 56, 87, 94), U'齄'},
      {"row 2 cell 1 unassigned", at(symbols, 1, 2, 1), 0},
      {"row 10 cell 1 unassigned", at(symbols, 1, 10, 1), 0},
      {"row 55 cell 90 unassigned", at(level1, 16, 55, 90), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::uint32_t(c.got), std::uint32_t(c.want));
  }
}

// The same glyphs of a real face in the three storage kinds: the reader
// gives the same points and the scan converter the same bitmaps.
TEST(BuildOutlineFont, EveryKindReadsBackTheSameGlyphs) {
  TFaceOutlines face;
  if (face.Open(UmingPath, 0)) GTEST_SKIP() << "AR PL UMing is not installed";
  TempDir dir;
  const std::vector<int> codes = {0, 1, 93, 94, 1000, 2345, 3754, 3758};  // 3754 row 55 cell 89, the last
  std::vector<std::vector<TPixelPoint>> firstPoints;
  std::vector<std::vector<std::uint8_t>> firstBitmaps;
  for (int kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    const std::string path = dir.File("kind" + std::to_string(kind) + ".hz");
    ASSERT_TRUE(BuildOutlineFont(face, Gb2312Level1, TOutlineKind(kind), 256).WriteFile(path));
    std::vector<std::uint32_t> index;
    TOutlineFont font(index);
    ASSERT_EQ(font.Open(path), 0);
    EXPECT_EQ(int(font.Kind()), kind);
    EXPECT_EQ(font.Count(), 3760);
    std::vector<std::uint8_t> work(65520);
    for (std::size_t k = 0; k < codes.size(); ++k) {
      SCOPED_TRACE(codes[k]);
      std::vector<TPixelPoint> points;
      ASSERT_EQ(font.BeginGlyph(codes[k], 48, 48), 0);
      TOutlineStep step;
      int error = 0;
      while ((error = font.NextPoint(step)) == 0 && step.event != TOutlineEvent::GlyphEnd)
        points.push_back(step.event == TOutlineEvent::Point ? step.point : TPixelPoint{-1, -1});
      EXPECT_EQ(error, 0);
      std::vector<std::uint8_t> bitmap;
      EXPECT_EQ(RenderOutlineGlyph(font, codes[k], 48, 48, bitmap, work), 0);
      EXPECT_EQ(points.empty(), codes[k] > 3754);  // GB2312 assigns nothing there
      if (kind == 1) {
        firstPoints.push_back(points);
        firstBitmaps.push_back(bitmap);
        continue;
      }
      EXPECT_EQ(points, firstPoints[k]);
      EXPECT_EQ(bitmap, firstBitmaps[k]);
    }
  }
}

}  // namespace
}  // namespace zerevuviv
