#include "render/LineEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PageTestSupport.h"
#include "dvi/EmSpecial.h"

namespace zerevuviv {
namespace {

// The cuts of a line's ends, as an em:line writes them.
constexpr TEmCut H = TEmCut::Horizontal, V = TEmCut::Vertical, P = TEmCut::Perpendicular;

// A page of view pixels that the engine draws in bands, as the renderer
// does: each band clipped to itself, its lines replayed from the start.
class TLinePage {
 public:
  TLinePage(int width, int height) : width_(width), height_(height), ink_(std::size_t(width * height), 0) {}

  using Draw = std::function<void(TLineEngine&)>;
  void DrawInBands(int bandRows, double lineWidth, const Draw& draw, std::vector<TFillRun>* record = nullptr) {
    for (int top = 0; top < height_; top += bandRows) {
      const int bottom = std::min(top + bandRows, height_);
      const std::size_t rowBytes = DibRowBytes(width_, 1);
      std::vector<std::uint8_t> bits(rowBytes * std::size_t(bottom - top), 0);
      const TBand band{bits.data(), width_, 1, 0, top, width_, bottom};
      TLineEngine engine;
      engine.SetTarget(&band, record);
      engine.SetLineClip(0, std::int16_t(top), std::int16_t(width_ - 1), std::int16_t(bottom - 1));
      engine.SetLineWidth(lineWidth, lineWidth);
      draw(engine);
      engine.PathFlush();
      for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = bits.data() + std::size_t(bottom - 1 - y) * rowBytes;  // bottom-up
        for (int x = 0; x < width_; ++x)
          if ((row[x / 8] >> (7 - x % 8)) & 1) ink_[std::size_t(y * width_ + x)] = 1;
      }
    }
  }

  bool Ink(int x, int y) const { return ink_[std::size_t(y * width_ + x)] != 0; }
  const std::vector<std::uint8_t>& Pixels() const { return ink_; }
  // Rows y0 .. y1 of columns x0 .. x1 as text, "#" for ink.
  std::vector<std::string> Art(int x0, int y0, int x1, int y1) const {
    std::vector<std::string> rows;
    for (int y = y0; y <= y1; ++y) {
      std::string row;
      for (int x = x0; x <= x1; ++x) row += Ink(x, y) ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  // The first and last inked column of row y; {1, 0} when it has none.
  std::pair<int, int> Span(int y) const {
    int first = -1, last = -1;
    for (int x = 0; x < width_; ++x)
      if (Ink(x, y)) {
        if (first < 0) first = x;
        last = x;
      }
    return first < 0 ? std::pair<int, int>{1, 0} : std::pair<int, int>{first, last};
  }

 private:
  int width_, height_;
  std::vector<std::uint8_t> ink_;
};

std::vector<TFillRun> RunsOf(double lineWidth, const TLinePage::Draw& draw) {
  TLinePage page(120, 120);
  std::vector<TFillRun> runs;
  page.DrawInBands(120, lineWidth, draw, &runs);
  return runs;
}

TEST(LineEngine, AxisParallelLinesAreOneRectangle) {
  struct Case {
    const char* what;
    double width;
    TLinePage::Draw draw;
    TFillRun run;
  };
  const std::vector<Case> cases = {
      {"1 pixel, (10, 20) to (30, 20)", 1,
       [](TLineEngine& e) { e.DrawCutLine(10, 20, P, 30, 20, P, 1, 1); },
       {21, 1, 10, 20}},
      {"the same backwards", 1,
       [](TLineEngine& e) { e.DrawCutLine(30, 20, P, 10, 20, P, 1, 1); },
       {21, 1, 10, 20}},
      {"3 pixels down from (10, 20) to (10, 40)", 3,
       [](TLineEngine& e) { e.DrawCutLine(10, 20, H, 10, 40, V, 3, 3); }, {3, 21, 9, 20}},
      {"as a path", 1,
       [](TLineEngine& e) {
         e.PathMoveTo(10, 20);
         e.PathLineTo(30, 20);
       },
       {21, 1, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunsOf(c.width, c.draw), std::vector<TFillRun>{c.run});
  }
}

TEST(LineEngine, ADiagonalLineIsOneRunPerRowWithoutGaps) {
  TLinePage page(120, 120);
  std::vector<TFillRun> runs;
  page.DrawInBands(120, 1, [](TLineEngine& e) { e.DrawCutLine(10, 10, P, 90, 50, P, 1, 1); }, &runs);
  EXPECT_GE(runs.size(), 40u);
  for (int x = 10; x <= 90; ++x) {
    SCOPED_TRACE(x);
    int inked = 0;
    for (int y = 0; y < 120; ++y) inked += page.Ink(x, y);
    EXPECT_GE(inked, 1);  // every column of the rather horizontal line
  }
  for (int y = 11; y <= 50; ++y) {  // consecutive rows touch
    SCOPED_TRACE(y);
    EXPECT_LE(page.Span(y).first, page.Span(y - 1).second + 1);
  }
}

TEST(LineEngine, ARightAngleCornerIsMitredWithoutGapOrNotch) {
  TLinePage page(60, 60);
  page.DrawInBands(60, 5, [](TLineEngine& e) {
    e.PathMoveTo(10, 10);
    e.PathLineTo(40, 10);
    e.PathLineTo(40, 40);
  });
  // 5 pixels wide with square ends: rows 8..12 from column 10, columns 38..42
  // down to row 40, and the outer corner filled.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const bool expected = (y >= 8 && y <= 12 && x >= 10 && x <= 42) || (x >= 38 && x <= 42 && y >= 8 && y <= 40);
      ASSERT_EQ(page.Ink(x, y), expected) << "at " << x << ", " << y;
    }
}

TEST(LineEngine, SegmentsOfAPolylineShareTheirCornerOffsets) {
  // The corner of (10, 10) -> (40, 10) -> (40, 40) lies on the 45 degree bisector.
  const TVector d{30, 0}, u{1, 0}, next{0, 30};
  const TVector end = CutOffset(d, TVector{-next.x, -next.y}, u, 2, 2);
  EXPECT_NEAR(end.x, 2, 1e-9);
  EXPECT_NEAR(end.y, -2, 1e-9);
  // The second segment starts joined from that offset: its corners are the same points.
  TLineEngine engine;
  TVector o1 = end, o2;
  ASSERT_TRUE(engine.DrawThickSegment({40, 10}, {0, -30}, true, o1, {40, 40}, {0, 30}, false, o2, 2, 2));
  EXPECT_NEAR(std::fabs(o1.x), 2, 1e-9);
  EXPECT_NEAR(std::fabs(o1.y), 2, 1e-9);
  EXPECT_NEAR(o1.x, -o1.y, 1e-9);  // the same diagonal, one orientation or the other
}

TEST(LineEngine, CutOffsetsFollowTheCut) {
  struct Case {
    const char* what;
    TVector d, c;
    TVector offset;
  };
  const double r = 1 / std::sqrt(2.0);
  const std::vector<Case> cases = {
      {"along the segment: perpendicular", {10, 0}, {-10, 0}, {0, -3}},
      {"no cut: perpendicular", {0, 10}, {0, 0}, {3, 0}},
      {"horizontal cut of a diagonal", {10, 10}, {10, -10}, {3 / r, 0}},
      {"turning back by 174 degrees: perpendicular to the cut", {50, 0}, {50, -5},
       {-5 / std::hypot(50, 5) * 3, -50 / std::hypot(50, 5) * 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double length = std::hypot(c.d.x, c.d.y);
    const TVector offset = CutOffset(c.d, c.c, {c.d.x / length, c.d.y / length}, 3, 3);
    EXPECT_NEAR(offset.x, c.offset.x, 1e-9);
    EXPECT_NEAR(offset.y, c.offset.y, 1e-9);
  }
}

TEST(LineEngine, APolylineTurningBackHasNoLongMitre) {
  TLinePage page(120, 120);
  page.DrawInBands(120, 5, [](TLineEngine& e) {
    e.PathMoveTo(10, 50);
    e.PathLineTo(60, 50);
    e.PathLineTo(10, 55);
  });
  int right = 0;
  for (int y = 0; y < 120; ++y) right = std::max(right, page.Span(y).second);
  EXPECT_GE(right, 60);
  EXPECT_LE(right, 63);  // a true mitre would reach beyond column 95
}

TEST(LineEngine, LinesAreClippedToTheBand) {
  const std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> bits(DibRowBytes(100, 1) * 10, 0);
  const TBand band{bits.data(), 100, 1, 0, 10, 100, 20};
  TLineEngine engine;
  std::vector<TFillRun> runs;
  engine.SetTarget(&band, &runs);
  engine.SetLineClip(0, 10, 99, 19);
  EXPECT_TRUE(engine.DrawCutLine(50, 0, P, 50, 100, P, 1, 1));
  EXPECT_EQ(runs, (std::vector<TFillRun>{{1, 10, 50, 10}}));
  runs.clear();
  EXPECT_TRUE(engine.DrawCutLine(0, 30, P, 99, 90, P, 9, 9));  // below the band
  EXPECT_TRUE(engine.DrawCutLine(-50, 0, P, -20, 60, P, 9, 9));  // left of it
  EXPECT_FALSE(engine.DrawCutLine(5, 15, P, 5, 15 + 1e-7, P, 9, 9));
  EXPECT_TRUE(runs.empty());
  runs.clear();
  engine.SetLineWidth(1, 1);
  engine.PathMoveTo(20, 15);
  engine.PathLineTo(40, 15);
  engine.PathLineTo(40 + 1e-7, 15);  // closer than 10^-6: ignored
  engine.PathFlush();
  EXPECT_EQ(runs, (std::vector<TFillRun>{{21, 1, 20, 15}}));
}

// A line far wider than the page costs what its pixels in the band cost:
// at most one run per row or column of the band, each inside it.
TEST(LineEngine, AHugeWidthIsFilledInRunsClippedToTheBand) {
  for (const auto& [x2, y2] : std::vector<std::pair<double, double>>{{600, 300}, {300, 100}, {600, 10}, {301, 300}}) {
    SCOPED_TRACE(std::to_string(x2) + ", " + std::to_string(y2));
    std::vector<std::uint8_t> bits(DibRowBytes(800, 1) * 100, 0);
    const TBand band{bits.data(), 800, 1, 0, 200, 800, 300};
    TLineEngine engine;
    std::vector<TFillRun> runs;
    engine.SetTarget(&band, &runs);
    engine.SetLineClip(0, 200, 799, 299);
    EXPECT_TRUE(engine.DrawCutLine(300, 300, P, x2, y2, H, 65000, 65000));
    EXPECT_FALSE(runs.empty());
    EXPECT_LE(runs.size(), 800u);
    for (const TFillRun& run : runs) {
      EXPECT_GE(run.x, 0);
      EXPECT_GE(run.y, 200);
      EXPECT_LE(run.x + run.w, 800);
      EXPECT_LE(run.y + run.h, 300);
    }
  }
}

// A thick, rather horizontal line crosses the band's columns with spans
// that all differ: it is filled by rows (one fill per run of equal rows,
// as a rule of its area is), with the pixels that its columns give: a page
// drawn in bands of one row, whose columns are single pixels, draws the same.
TEST(LineEngine, AThickLineIsFilledByRowSpansWithTheColumnsPixels) {
  struct Case {
    double x1, y1, x2, y2, width;
    TEmCut cut1, cut2;
  };
  const Case cases[] = {
      {40, 80, 560, 120, 90, P, P},    // gently rising
      {20, 150, 580, 40, 60, H, V},    // falling, cut ends
      {100, 100, 500, 101, 400, P, H},  // wider than the band is high
      {300, 100, 900, 400, 65000, P, H},  // the page's worth of a line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " width " + std::to_string(c.width));
    const TLinePage::Draw line = [&](TLineEngine& e) { e.DrawCutLine(c.x1, c.y1, c.cut1, c.x2, c.y2, c.cut2, c.width, c.width); };
    TLinePage whole(600, 200), rows(600, 200);
    std::vector<TFillRun> runs;
    whole.DrawInBands(200, 1, line, &runs);
    rows.DrawInBands(1, 1, line);
    EXPECT_TRUE(whole.Pixels() == rows.Pixels());
    // Row spans, and single columns only where a rounded corner notches a row.
    std::int64_t area = 0, inRows = 0;
    for (const TFillRun& run : runs) {
      area += std::int64_t(run.w) * run.h;
      if (run.w > 1) inRows += std::int64_t(run.w) * run.h;
    }
    EXPECT_LE(runs.size(), 2 * 200u);
    EXPECT_GE(inRows * 10, area * 9) << inRows << " of " << area << " pixels in row spans";
  }
}

TEST(LineEngine, BandsDrawTheSamePixelsAsOnePass) {
  const TLinePage::Draw lines = [](TLineEngine& e) {
    e.DrawCutLine(5, 3, P, 20, 110, P, 1, 1);    // steep and thin
    e.DrawCutLine(30, 100, H, 110, 7, V, 4, 4);          // cut corners beyond its ends
    e.DrawCutLine(2, 60, P, 118, 66, P, 2, 2);   // nearly horizontal
    e.PathMoveTo(60, 5);                                                       // mitred joins
    e.PathLineTo(90, 35);
    e.PathLineTo(60, 70);
    e.PathLineTo(95, 115);
    e.PathMoveTo(10, 80);                                                      // a square corner
    e.PathLineTo(40, 80);
    e.PathLineTo(40, 101);
  };
  TLinePage whole(120, 120);
  whole.DrawInBands(120, 5, lines);
  for (int y = 4; y <= 110; ++y) {  // the steep line has no gaps
    SCOPED_TRACE(y);
    bool touching = false;
    for (int x = 1; x < 30; ++x)
      touching = touching || (whole.Ink(x, y) && (whole.Ink(x - 1, y - 1) || whole.Ink(x, y - 1) || whole.Ink(x + 1, y - 1)));
    EXPECT_TRUE(touching);
  }
  for (int rows : {1, 2, 7, 16, 21}) {
    SCOPED_TRACE(rows);
    TLinePage banded(120, 120);
    banded.DrawInBands(rows, 5, lines);
    for (int y = 0; y < 120; ++y) {
      SCOPED_TRACE(y);
      ASSERT_EQ(banded.Art(0, y, 119, y), whole.Art(0, y, 119, y));
    }
  }
}

// em: items replayed by the page renderer.
class EmDrawingTest : public ::testing::Test {
 protected:
  EmDrawingTest() {
    page.options.Zoom = 1;  // depth 1: ink is exact
    page.document.File.Mag = 1000;
  }
  void Point(int n, int x, int y) { page.Add(TItemType::Em, 0, 0, x, y, 0, EmRef(TEmKind::Point, std::uint32_t(n))); }
  void Line(int a, int b, std::uint32_t width256, TEmCut cut1 = P, TEmCut cut2 = P) {
    page.Add(TItemType::Em, a, b, int(cut1), int(cut2), 0, EmRef(TEmKind::Line, width256));
  }
  void Path(TEmKind kind, int x, int y) { page.Add(TItemType::Em, 0, 0, x, y, 0, EmRef(kind, 0)); }

  // Rows y0 .. y1 of columns x0 .. x1 of an image, "#" for black.
  static std::vector<std::string> Art(const TMemoryDevice& image, int x0, int y0, int x1, int y1) {
    std::vector<std::string> rows;
    for (int y = y0; y <= y1; ++y) {
      std::string row;
      for (int x = x0; x <= x1; ++x) row += image.Color(x, y) == TRgbColor{0, 0, 0} ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  std::unique_ptr<TMemoryDevice> Draw(int width = 64, int height = 64) {
    auto image = std::make_unique<TMemoryDevice>(width, height);
    page.Draw(*image, TViewRect{0, 0, width, height});
    return image;
  }

  test::TPageFixture page;
};

TEST_F(EmDrawingTest, ALineJoinsItsPointsWhereverTheyStand) {
  Point(1, 2, 2);
  Line(1, 2, 256);  // 1 pixel wide; point 2 comes later on the page
  Point(2, 8, 2);
  Point(2, 8, 6);   // farther from the line than the one before
  page.Add(TItemType::PageEnd, 0, 0, 0, 0, 0);
  const auto image = Draw(12, 8);
  EXPECT_EQ(Art(*image, 0, 0, 11, 4), (std::vector<std::string>{
                                           "............",
                                           "............",
                                           "..#######...",
                                           "............",
                                           "............",
                                       }));
  EXPECT_TRUE(page.platform.Titles().empty());
}

TEST_F(EmDrawingTest, WidthsComeFromTheLineTheWidthOrTheDefault) {
  Point(1, 4, 10);
  Point(2, 20, 10);
  Line(1, 2, 0);                          // 0.4 pt at 600 dpi: 3.3 pixels
  page.Add(TItemType::Em, 0, 0, 0, 0, 0, EmRef(TEmKind::LineWidth, 5 * 256));
  Path(TEmKind::MoveTo, 4, 30);
  Path(TEmKind::LineTo, 20, 30);
  Path(TEmKind::LineTo, 20, 40);
  Point(3, 4, 50);
  Point(4, 20, 50);
  Line(3, 4, 0);                          // the width set by em:linewidth
  const auto image = Draw(32, 64);
  EXPECT_EQ(Art(*image, 2, 8, 22, 12), (std::vector<std::string>{
                                           ".....................",
                                           "..#################..",
                                           "..#################..",
                                           "..#################..",
                                           ".....................",
                                       }));
  EXPECT_EQ(Art(*image, 2, 27, 22, 41), (std::vector<std::string>{
                                            ".....................",
                                            "..###################",
                                            "..###################",
                                            "..###################",
                                            "..###################",
                                            "..###################",
                                            "................#####",
                                            "................#####",
                                            "................#####",
                                            "................#####",
                                            "................#####",
                                            "................#####",
                                            "................#####",
                                            "................#####",
                                            ".....................",
                                        }));
  EXPECT_EQ(Art(*image, 10, 47, 10, 53), (std::vector<std::string>{".", "#", "#", "#", "#", "#", "."}));
}


// Each end of a line 5 pixels wide is cut along a horizontal line (h),
// a vertical one (v) or square to the line (p). The corners lie a half-width
// (2 pixels) from the centre line: for the diagonal from (10, 10) to (20, 20)
// at 2 * sqrt(2) = 2.83 along the cut for h and v, (1.41, -1.41) across for
// p; for the steep line from (10, 10) to (15, 22) (length 13) at 2 * 13 / 12
// = 2.17 across for h, 2 * 13 / 5 = 5.2 up and down for v and (24, -10) / 13
// for p. The first corner of an end rounds to the nearest pixel, the second
// is twice the offset from the rounded first (the width does not depend on
// where the line lies), so the diagonal's h end at (10, 10) has its corners
// at 12.83 -> 13 and 13 - 5.66 = 7.34 -> 7 on row 10.
TEST_F(EmDrawingTest, EveryPairOfEndCutsPutsTheCornersWhereTheCutsRun) {
  struct Pixel {
    int x, y;
  };
  struct Case {
    const char* name;
    Pixel from, to;
    TEmCut cut1, cut2;
    Pixel corners[4];  // two at the first end, two at the second
  };
  const Pixel diagonalFrom = {10, 10}, diagonalTo = {20, 20}, steepFrom = {10, 10}, steepTo = {15, 22};
  const Pixel diagonalH1[] = {{13, 10}, {7, 10}}, diagonalV1[] = {{10, 7}, {10, 13}}, diagonalP1[] = {{11, 9}, {8, 12}};
  const Pixel diagonalH2[] = {{23, 20}, {17, 20}}, diagonalV2[] = {{20, 17}, {20, 23}}, diagonalP2[] = {{21, 19}, {18, 22}};
  const Pixel steepH1[] = {{8, 10}, {12, 10}}, steepV1[] = {{10, 15}, {10, 5}}, steepP1[] = {{8, 11}, {12, 9}};
  const Pixel steepH2[] = {{13, 22}, {17, 22}}, steepV2[] = {{15, 27}, {15, 17}}, steepP2[] = {{13, 23}, {17, 21}};
  auto diagonal = [&](const char* name, TEmCut cut1, TEmCut cut2) {
    const Pixel* first = cut1 == H ? diagonalH1 : cut1 == V ? diagonalV1 : diagonalP1;
    const Pixel* second = cut2 == H ? diagonalH2 : cut2 == V ? diagonalV2 : diagonalP2;
    return Case{name, diagonalFrom, diagonalTo, cut1, cut2, {first[0], first[1], second[0], second[1]}};
  };
  auto steep = [&](const char* name, TEmCut cut1, TEmCut cut2) {
    const Pixel* first = cut1 == H ? steepH1 : cut1 == V ? steepV1 : steepP1;
    const Pixel* second = cut2 == H ? steepH2 : cut2 == V ? steepV2 : steepP2;
    return Case{name, steepFrom, steepTo, cut1, cut2, {first[0], first[1], second[0], second[1]}};
  };
  const std::vector<Case> cases = {
      diagonal("diagonal h,h", H, H), diagonal("diagonal h,v", H, V), diagonal("diagonal h,p", H, P),
      diagonal("diagonal v,h", V, H), diagonal("diagonal v,v", V, V), diagonal("diagonal v,p", V, P),
      diagonal("diagonal p,h", P, H), diagonal("diagonal p,v", P, V), diagonal("diagonal p,p", P, P),
      steep("steep h,h", H, H),       steep("steep h,v", H, V),       steep("steep h,p", H, P),
      steep("steep v,h", V, H),       steep("steep v,v", V, V),       steep("steep v,p", V, P),
      steep("steep p,h", P, H),       steep("steep p,v", P, V),       steep("steep p,p", P, P),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page.document.Page.DisplayList.Clear();
    Point(1, c.from.x, c.from.y);
    Point(2, c.to.x, c.to.y);
    Line(1, 2, 5 * 256, c.cut1, c.cut2);
    const auto image = Draw(32, 32);
    // Every corner is ink, and no ink lies beyond the box of the corners.
    int left = 99, top = 99, right = -1, bottom = -1;
    for (const Pixel& corner : c.corners) {
      EXPECT_EQ(image->Color(corner.x, corner.y), (TRgbColor{0, 0, 0})) << "corner (" << corner.x << ", " << corner.y << ")";
      left = std::min(left, corner.x);
      right = std::max(right, corner.x);
      top = std::min(top, corner.y);
      bottom = std::max(bottom, corner.y);
    }
    int inkLeft = 99, inkTop = 99, inkRight = -1, inkBottom = -1;
    const std::vector<std::string> art = Art(*image, 0, 0, 31, 31);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (art[std::size_t(y)][std::size_t(x)] == '#') {
          inkLeft = std::min(inkLeft, x);
          inkRight = std::max(inkRight, x);
          inkTop = std::min(inkTop, y);
          inkBottom = std::max(inkBottom, y);
        }
    EXPECT_EQ(inkLeft, left);
    EXPECT_EQ(inkTop, top);
    EXPECT_EQ(inkRight, right);
    EXPECT_EQ(inkBottom, bottom);
  }
}

TEST_F(EmDrawingTest, AnUndefinedPointGivesItsWarningAndNoLine) {
  Point(1, 2, 2);
  Line(1, 7, 256);
  page.Add(TItemType::PageEnd, 0, 0, 0, 0, 0);
  Point(7, 8, 2);  // on the next page
  const auto image = Draw(12, 8);
  for (const std::string& row : Art(*image, 0, 0, 11, 7)) EXPECT_EQ(row, "............");
  ASSERT_FALSE(page.platform.Titles().empty());
  EXPECT_EQ(page.platform.Titles().back(), "Warning: em:point 7 undefined, line ignored.");
  EXPECT_TRUE(page.platform.Boxes().empty());
}

// However many lines and bands ask for it, a missing point's notice comes
// once per drawing of the page: a page of thousands of such lines costs no
// more than their look-ups, and keeps no pile of notices.
TEST_F(EmDrawingTest, AMissingPointIsNoticedOncePerDrawing) {
  page.options.Zoom = 0.5;  // depth 4: an image 8000 pixels wide has bands of 16 rows
  for (int i = 0; i < 50; ++i) Line(7, 8, 256);
  page.Add(TItemType::PageEnd, 0, 0, 0, 0, 0);
  for (int drawing = 1; drawing <= 2; ++drawing) {
    auto image = std::make_unique<TMemoryDevice>(8000, 100);
    page.Draw(*image, TViewRect{0, 0, 8000, 100});
    EXPECT_EQ(std::count(page.platform.Titles().begin(), page.platform.Titles().end(),
                         "Warning: em:point 7 undefined, line ignored."),
              drawing);
    EXPECT_EQ(std::count(page.platform.Titles().begin(), page.platform.Titles().end(),
                         "Warning: em:point 8 undefined, line ignored."),
              drawing);
  }
}

TEST_F(EmDrawingTest, ManyBandsDrawWhatOneBandDraws) {
  page.options.Zoom = 0.5;  // depth 4: a rectangle 8000 pixels wide has bands of 16 rows
  Point(1, 10, 10);
  Point(2, 150, 190);
  Line(1, 2, 3 * 256, H, V);
  page.Add(TItemType::Em, 0, 0, 0, 0, 0, EmRef(TEmKind::LineWidth, 4 * 256));
  Path(TEmKind::MoveTo, 20, 180);
  Path(TEmKind::LineTo, 90, 20);
  Path(TEmKind::LineTo, 180, 150);
  auto narrow = std::make_unique<TMemoryDevice>(100, 100);
  page.Draw(*narrow, TViewRect{0, 0, 100, 100});
  auto wide = std::make_unique<TMemoryDevice>(8000, 100);
  page.Draw(*wide, TViewRect{0, 0, 8000, 100});
  EXPECT_EQ(Art(*wide, 0, 0, 99, 99), Art(*narrow, 0, 0, 99, 99));
  int black = 0;
  for (const std::string& row : Art(*narrow, 0, 0, 99, 99)) black += int(std::count(row.begin(), row.end(), '#'));
  EXPECT_GT(black, 300);
}

}  // namespace
}  // namespace zerevuviv
