/*
 * Checks the ruler's arithmetic without a window: how far each millimetre tick lies from the
 * crossing, how long and in which pen it is drawn, and which lines result for a crossing in a
 * client area. RulerLines builds on the other two results, so its expected coordinates repeat the
 * offsets and half-lengths tested first. Its list has a fixed order that the tests index into:
 * ticks up, ticks down, the vertical axis, ticks left, ticks right, the horizontal axis.
 */
#include "render/RulerGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zerevuviv {
namespace {

TEST(RulerTickOffset, AMillimetreAt600DpiAndZoomOneFifth) {
  // 600 * 0.2 / 25.4 = 4.72 pixels to the millimetre.
  const std::vector<int> expected = {5, 9, 14, 19, 24, 28, 33, 38, 43, 47};
  // Each offset is rounded from the full distance, not summed from rounded steps: three
  // millimetres are 14.17 pixels and give 14, where three steps of 5 would give 15.
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(RulerTickOffset(k, 600, 0.2), expected[k - 1]) << k;
  EXPECT_EQ(RulerTickOffset(100, 600, 0.2), 472);
  EXPECT_EQ(RulerTickOffset(1, 300, 1), 12);  // 11.81 rounds up
  EXPECT_EQ(RulerTickOffset(1, 1e300, 1), 1 << 24);  // held far beyond any screen
}

// The largest matching step wins: 150 divides by 5, 10 and 50 and takes the fifty class, while 100
// also divides by 50 but takes the hundred class.
TEST(TickClassOf, LongerEveryFiveTenFiftyAndHundredMillimetres) {
  struct Case {
    int k, halfLength;
    TRulerPen pen;
  };
  const std::vector<Case> cases = {
      {1, 2, TRulerPen::Default},   {4, 2, TRulerPen::Default}, {5, 4, TRulerPen::FiveMm},
      {10, 4, TRulerPen::TenMm},    {15, 4, TRulerPen::FiveMm}, {50, 7, TRulerPen::FiftyMm},
      {150, 7, TRulerPen::FiftyMm}, {100, 10, TRulerPen::HundredMm}, {200, 10, TRulerPen::HundredMm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(TickClassOf(c.k).halfLength, c.halfLength);
    EXPECT_EQ(TickClassOf(c.k).pen, c.pen);
  }
  const TRulerColor yellow = RulerPenColor(TRulerPen::FiveMm), green = RulerPenColor(TRulerPen::TenMm);
  EXPECT_EQ((std::vector<int>{yellow.red, yellow.green, yellow.blue}), (std::vector<int>{255, 255, 0}));
  EXPECT_EQ((std::vector<int>{green.red, green.green, green.blue}), (std::vector<int>{0, 255, 0}));
}

// Compares end points in order, so the same line drawn from its other end counts as different.
bool SameLine(const TRulerLine& a, const TRulerLine& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.pen == b.pen;
}

// A crossing at (100, 20) in a client area of 300 x 40 at 600 dpi, zoom 0.2.
TEST(RulerLines, TicksUpDownLeftRightThenTheAxes) {
  const TRulerLimits limits{0, 0, 300, 40};
  // The first tick up lies at 20 - 5 = 15 and runs from 100 - 2 to 100 + 2 + 1, because the end
  // point is not drawn.
  const std::vector<TRulerLine> lines = RulerLines(100, 20, limits, 600, 600, 0.2);
  const std::vector<TRulerLine> verticalScale = {
      // Upwards: 5, 9, 14, 19 (reaches 20 - 19 = 1, still inside), 24 (beyond the top, the last).
      {98, 15, 103, 15, TRulerPen::Default}, {98, 11, 103, 11, TRulerPen::Default},
      {98, 6, 103, 6, TRulerPen::Default},   {98, 1, 103, 1, TRulerPen::Default},
      {96, -4, 105, -4, TRulerPen::FiveMm},
      // Downwards: 25, 29, 34, 39, 44.
      {98, 25, 103, 25, TRulerPen::Default}, {98, 29, 103, 29, TRulerPen::Default},
      {98, 34, 103, 34, TRulerPen::Default}, {98, 39, 103, 39, TRulerPen::Default},
      {96, 44, 105, 44, TRulerPen::FiveMm},
      // The axis from the last tick up to the last tick down, end point excluded.
      {100, -4, 100, 45, TRulerPen::HundredMm},
  };
  // Must stop the test on failure, since the loop and the later index read that far into the list.
  ASSERT_GT(lines.size(), verticalScale.size());
  for (std::size_t i = 0; i < verticalScale.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SameLine(lines[i], verticalScale[i]));
  }
  // Leftwards to 100 - 104 < 0 (22 ticks), rightwards to 100 + 203 > 300 (43 ticks), then the axis.
  EXPECT_EQ(lines.size(), verticalScale.size() + 22 + 43 + 1);
  // Leftward ticks start right after the vertical axis, so index 9 among them is the tenth
  // millimetre.
  const TRulerLine& tenMm = lines[verticalScale.size() + 9];
  EXPECT_TRUE(SameLine(tenMm, {53, 16, 53, 25, TRulerPen::TenMm}));  // x - 47, half-length 4
  const TRulerLine& axis = lines.back();
  EXPECT_TRUE(SameLine(axis, {100 - 104, 20, 100 + 203 + 1, 20, TRulerPen::HundredMm}));
}

// A scale stays while its longest tick, 10 pixels to each side, can touch the area: at x = 209 it
// reaches 199, the last column, and at 210 it reaches only 200. The two scales are judged
// separately.
TEST(RulerLines, ScalesOutsideTheClientAreaAreLeftOut) {
  const TRulerLimits limits{0, 0, 200, 100};
  auto hasVertical = [](const std::vector<TRulerLine>& lines) {
    // The ticks of the horizontal scale are vertical lines too, but span at most 10 + 10 + 1 = 21
    // pixels, so a longer one must be the axis.
    return std::any_of(lines.begin(), lines.end(), [](const TRulerLine& l) { return l.x0 == l.x1 && l.y1 - l.y0 > 21; });
  };
  auto hasHorizontal = [](const std::vector<TRulerLine>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const TRulerLine& l) { return l.y0 == l.y1 && l.x1 - l.x0 > 21; });
  };
  struct Case {
    int x, y;
    bool vertical, horizontal;
  };
  const std::vector<Case> cases = {
      {50, 50, true, true},    {-10, 50, true, true},    {-11, 50, false, true}, {209, 50, true, true},
      {210, 50, false, true},  {50, -10, true, true},    {50, -11, true, false}, {50, 109, true, true},
      {50, 110, true, false},  {RulerNowhere, RulerNowhere, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const std::vector<TRulerLine> lines = RulerLines(c.x, c.y, limits, 600, 600, 0.2);
    EXPECT_EQ(hasVertical(lines), c.vertical);
    EXPECT_EQ(hasHorizontal(lines), c.horizontal);
  }
  EXPECT_TRUE(RulerLines(RulerNowhere, RulerNowhere, limits, 600, 600, 0.2).empty());
}

TEST(RulerLines, ATinyMillimetreEndsAfterABoundedNumberOfTicks) {
  // A millimetre of 0.0002 pixels never reaches the edge: the ticks stop.
  const std::vector<TRulerLine> lines = RulerLines(50, 50, {0, 0, 100, 100}, 0.1, 0.1, 0.05);
  // Four directions stop at 32767 ticks each, where the offset is only about 6 of the 50 pixels to
  // the edge, and the two axes are added.
  EXPECT_EQ(lines.size(), 4u * 32767 + 2);
}

}  // namespace
}  // namespace zerevuviv
