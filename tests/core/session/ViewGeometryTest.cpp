// The page view's scroll geometry: origin, picture, units, ranges, the
// viewport commands and the fitting zoom, as numbers.
#include "session/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zerevuviv {
namespace {

// A4 at 600 dpi (4960 x 7016 font pixels) with 1 cm margins (236.22 font pixels).
const TPageExtent A4{600 / 2.54, 600 / 2.54, 4960, 7016};

TEST(ViewGeometry, LayoutFollowsTheZoomAndTheClientArea) {
  struct Case {
    const char* what;
    TPageExtent page;
    double zoom;
    int clientWidth, clientHeight;
    int originX, originY;
    std::int64_t width, height;
    int unitX, unitY, rangeX, rangeY;
  };
  const Case cases[] = {
      // 2 x 47 + 992 = 1086 wide, 2 x 47 + 1403.2 = 1497 high; units a fiftieth.
      {"A4 at 0.2 in a small window", A4, 0.2, 800, 600, 47, 47, 1086, 1497, 21, 29, 14, 31},
      {"a window larger than the picture", A4, 0.2, 2000, 2000, 47, 47, 1086, 1497, 21, 29, 0, 0},
      // Units are at least 10 pixels, even in a client area smaller than that.
      {"a tiny picture", TPageExtent{0, 0, 100, 100}, 1.0, 50, 5, 0, 0, 100, 100, 10, 10, 5, 10},
      {"A4 at 1:1", A4, 1.0, 1000, 700, 236, 236, 5432, 7488, 108, 149, 42, 46},
      {"margins in pixels, no page", TPageExtent{30, 10, 0, 0}, 0.5, 10, 10, 15, 5, 30, 10, 10, 10, 2, 0},
      {"a client area of nothing", A4, 0.2, 0, 0, 47, 47, 1086, 1497, 10, 10, 109, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TViewGeometry g;
    g.LayOut(c.page, c.zoom, c.clientWidth, c.clientHeight);
    EXPECT_EQ(g.OriginX(), c.originX);
    EXPECT_EQ(g.OriginY(), c.originY);
    EXPECT_EQ(g.PictureWidth(), c.width);
    EXPECT_EQ(g.PictureHeight(), c.height);
    EXPECT_EQ(g.UnitX(), c.unitX);
    EXPECT_EQ(g.UnitY(), c.unitY);
    EXPECT_EQ(g.RangeX(), c.rangeX);
    EXPECT_EQ(g.RangeY(), c.rangeY);
  }
}

TEST(ViewGeometry, ANewLayoutKeepsThePositionWithinTheNewRanges) {
  TViewGeometry g;
  g.LayOut(A4, 1.0, 1000, 700);
  g.ScrollTo(30, 40);
  g.LayOut(A4, 1.0, 1000, 700);
  EXPECT_EQ(g.ScrollX(), 30);
  EXPECT_EQ(g.ScrollY(), 40);
  g.LayOut(A4, 0.2, 800, 600);  // ranges 14 x 31
  EXPECT_EQ(g.ScrollX(), 14);
  EXPECT_EQ(g.ScrollY(), 31);
  EXPECT_EQ(g.ScrollPixelsX(), 14 * 21);

  g.Reset(640, 480);
  EXPECT_EQ(g.ClientWidth(), 640);
  EXPECT_EQ(g.OriginX(), 0);
  EXPECT_EQ(g.PictureWidth(), 0);
  EXPECT_EQ(g.UnitX(), 1);
  EXPECT_EQ(g.RangeY(), 0);
  EXPECT_EQ(g.ScrollX(), 0);
}

TEST(ViewGeometry, ViewportCommandsStepHalfTheClientInWholeUnitsAndStayInRange) {
  struct Case {
    const char* what;
    int startX, startY;
    TViewportCommand command;
    int x, y;
  };
  // A4 at 1:1 in 1000 x 700: units 108 x 149, ranges 42 x 46; half the
  // client is 500 / 108 = 4 units across, 350 / 149 = 2 units down.
  const Case cases[] = {
      {"right", 0, 0, TViewportCommand::Right, 4, 0},
      {"down", 0, 0, TViewportCommand::Down, 0, 2},
      {"left from 10", 10, 5, TViewportCommand::Left, 6, 5},
      {"up from 5", 10, 5, TViewportCommand::Up, 10, 3},
      {"left stops at 0", 3, 0, TViewportCommand::Left, 0, 0},
      {"right stops at the range", 40, 0, TViewportCommand::Right, 42, 0},
      {"down stops at the range", 0, 45, TViewportCommand::Down, 0, 46},
      {"top-left", 17, 23, TViewportCommand::TopLeft, 0, 0},
      {"bottom-right", 0, 0, TViewportCommand::BottomRight, 42, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TViewGeometry g;
    g.LayOut(A4, 1.0, 1000, 700);
    g.ScrollTo(c.startX, c.startY);
    g.Apply(c.command);
    EXPECT_EQ(g.ScrollX(), c.x);
    EXPECT_EQ(g.ScrollY(), c.y);
  }

  // A window larger than the picture has nothing to scroll.
  TViewGeometry large;
  large.LayOut(A4, 0.2, 2000, 2000);
  large.Apply(TViewportCommand::BottomRight);
  EXPECT_EQ(large.ScrollX(), 0);
  EXPECT_EQ(large.ScrollY(), 0);
}

TEST(ViewGeometry, FitZoomFillsTheWindowInBothDirections) {
  // The picture needs 2 x 236.22 + 4960 + 20 = 5452.4 font pixels across and
  // 2 x 236.22 + 7016 + 20 = 7508.4 down.
  const double needX = 2 * (600 / 2.54) + 4960 + 20, needY = 2 * (600 / 2.54) + 7016 + 20;
  struct Case {
    const char* what;
    TPageExtent page;
    int clientWidth, clientHeight;
    double zoom;  // before clamping
  };
  const Case cases[] = {
      {"a wide, low window: the width decides", A4, 1200, 300, 1200 / needX},
      {"a narrow, high window: the height decides", A4, 300, 1200, 1200 / needY},
      {"a page of nothing needs the slack alone", TPageExtent{0, 0, 0, 0}, 100, 50, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(FitZoom(c.page, c.clientWidth, c.clientHeight), c.zoom);
  }
  // At the fitting zoom of a wide window the picture plus slack is the window's width.
  const double z = FitZoom(A4, 1200, 300);
  TViewGeometry g;
  g.LayOut(A4, z, 1200, 300);
  EXPECT_NEAR(double(g.PictureWidth()) + 20 * z, 1200.0, 2.0);
  EXPECT_EQ(g.RangeX(), 0);
  EXPECT_GT(g.RangeY(), 0);

  EXPECT_EQ(ClampZoom(3.0), 1.0);
  EXPECT_EQ(ClampZoom(0.01), 0.05);
  EXPECT_EQ(ClampZoom(0.3), 0.3);
  EXPECT_EQ(ClampZoom(std::nan("")), 0.05);
}

TEST(ViewGeometry, MarginsAreFontPixelsOfTheirUnit) {
  struct Case {
    TLength border;
    double resolution, fontPixels;
  };
  const Case cases[] = {
      {{1.0, UnitCm}, 600, 600 / 2.54},
      {{0.5, 3}, 300, 150},      // 0.5 in
      {{72.27, 1}, 600, 600},    // 72.27 pt
      {{30, UnitPx}, 600, 30},   // px counts pixels whatever the resolution
      {{30, UnitPx}, 1200, 30},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(MarginInFontPixels(c.border, c.resolution), c.fontPixels);
}

}  // namespace
}  // namespace zerevuviv
