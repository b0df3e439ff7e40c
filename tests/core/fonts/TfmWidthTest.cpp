#include "fonts/TfmWidth.h"

#include <gtest/gtest.h>

#include <vector>

namespace zerevuviv {
namespace {

// Widths worked out by hand with TeX's steps: z is halved below 2^23 (alpha
// doubling from 16, beta = 256 / alpha), the width's three low bytes are
// multiplied in from the last, each sum divided by 256 (truncating), the
// result by beta; a first byte 255 subtracts alpha * z.
TEST(ScaleTfmWidth, TruncatesAsTexDoesWhereRoundingWouldGoUp) {
  struct Case {
    const char* name;
    std::int32_t fixWord, z;
    std::int32_t width;
  };
  const std::vector<Case> cases = {
      {"half the design size of 10 pt", 0x00080000, 655360, 327680},
      // 524291 x 655360 / 2^20 = 327681.875: (3z / 256 / 256 + 8z) / 16.
      {"a fraction TeX drops", 0x00080003, 655360, 327681},
      // z = 2^23 + 1 halves to 2^22 (alpha 32, beta 8): 4194328, where the
      // exact product is 4194328.5000029.
      {"a size of 128 pt and more is halved first", 0x00080003, 8388609, 4194328},
      {"the whole design size at 2047 pt", 0x00100000, 2047 * 65536, 2047 * 65536},
      // -(0x080003): bytes 255, 247, 255, 253; 10158078 - 16 x 655360.
      {"a negative width", std::int32_t(0xFFF7FFFD), 655360, -327682},
      {"minus half", std::int32_t(0xFFF80000), 655360, -327680},
      {"zero", 0, 655360, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::int32_t> width = ScaleTfmWidth(c.fixWord, c.z);
    ASSERT_TRUE(width.has_value());
    EXPECT_EQ(*width, c.width);
  }
}

TEST(ScaleTfmWidth, RefusesWhatTexWouldRefuse) {
  struct Case {
    const char* name;
    std::int32_t fixWord, z;
  };
  const std::vector<Case> cases = {
      {"size 2048 pt", 0x00080000, 1 << 27},
      {"size 0", 0x00080000, 0},
      {"a negative size", 0x00080000, -655360},
      {"a width of 16 design sizes or more", 0x01000000, 655360},
      {"a width below -16 design sizes", std::int32_t(0xFE000000), 655360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ScaleTfmWidth(c.fixWord, c.z).has_value());
  }
}

}  // namespace
}  // namespace zerevuviv
