#include "render/EdgeWalk.h"

#include <gtest/gtest.h>

#include <random>

namespace zerevuviv {
namespace {

using Int64 = std::int64_t;

// What the walk replaces: one division per row, truncating toward zero.
Int64 DividedX(Int64 fromX, Int64 fromY, Int64 dx, Int64 dy, Int64 y) { return fromX + (y - fromY) * dx / dy; }

void ExpectSameAsDivision(Int64 fromX, Int64 fromY, Int64 dx, Int64 dy, Int64 firstRow, int rows) {
  TEdgeWalk walk(fromX, fromY, dx, dy, firstRow);
  for (Int64 y = firstRow; y < firstRow + rows; ++y, walk.Step())
    ASSERT_EQ(walk.X(), DividedX(fromX, fromY, dx, dy, y))
        << "from (" << fromX << ", " << fromY << "), slope " << dx << "/" << dy << ", row " << y;
}

// Rows before the edge's start give negative numerators, which truncate
// up: the walk must round them as the division does, across the change of
// sign, for every combination of signs and for steps shorter and longer
// than one.
TEST(EdgeWalk, GivesWhatTheTruncatingDivisionGivesRowByRow) {
  const struct {
    Int64 dx, dy;
  } slopes[] = {{1, 3}, {-1, 3}, {1, -3}, {-1, -3}, {7, 2}, {-7, 2}, {7, -2}, {0, 5}, {5, 5}, {-5, 5}, {3, 1}};
  for (const auto& slope : slopes) ExpectSameAsDivision(10, 4, slope.dx, slope.dy, -20, 60);
}

TEST(EdgeWalk, GivesWhatTheTruncatingDivisionGivesForRandomEdges) {
  std::mt19937 random(11);
  std::uniform_int_distribution<Int64> coordinate(-33000, 33000), delta(-70000, 70000), rows(1, 300);
  for (int k = 0; k < 20000; ++k) {
    Int64 dy = delta(random);
    if (dy == 0) dy = 1;
    ExpectSameAsDivision(coordinate(random), coordinate(random), delta(random), dy, coordinate(random),
                         int(rows(random)));
  }
}

}  // namespace
}  // namespace zerevuviv
