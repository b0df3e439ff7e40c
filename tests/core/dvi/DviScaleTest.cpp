#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "dvi/DviScale.h"

namespace zerevuviv {
namespace {

constexpr std::uint32_t Half = 0x80000000u;     // 0.5
constexpr std::uint32_t Quarter = 0x40000000u;  // 0.25

TEST(ScaleToPixels, TruncatesRoundsOrRaisesTheMagnitude) {
  struct Case {
    std::int32_t v;
    std::uint32_t factor;
    std::int16_t truncated, rounded, raised;
  };
  const std::vector<Case> cases = {
      {0, Half, 0, 0, 0},
      {3, Half, 1, 2, 2},         // 1.5: a half rounds up
      {-3, Half, -1, -2, -2},     // the sign comes back after the magnitude
      {4, Half, 2, 2, 2},
      {1, Quarter, 0, 0, 1},
      {2, Quarter, 0, 1, 1},
      {-2, Quarter, 0, -1, -1},
      {5, Quarter, 1, 1, 2},      // 1.25
      {7, Quarter, 1, 2, 2},      // 1.75
      {-7, Quarter, -1, -2, -2},
      {1, 1, 0, 0, 1},            // the smallest fraction still raises
      {80000, Half, -25536, -25536, -25536},  // 40000 keeps its low 16 bits
      {INT32_MIN, Half, 0, 0, 0},            // -2^30: low 16 bits are 0
      {INT32_MAX, 0xFFFFFFFFu, -2, -1, -1},   // 0x7FFFFFFE.8000_0001
      {655360, 544093u, 83, 83, 84},          // 10 pt at 600 dpi: 83.02 pixels
      {-655360, 544093u, -83, -83, -84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.v << " x " << c.factor);
    EXPECT_EQ(ScaleToPixels(c.v, TScaleMode::Truncate, c.factor), c.truncated);
    EXPECT_EQ(ScaleToPixels(c.v, TScaleMode::Round, c.factor), c.rounded);
    EXPECT_EQ(ScaleToPixels(c.v, TScaleMode::Ceil, c.factor), c.raised);
  }
}

}  // namespace
}  // namespace zerevuviv
