/*
 * Measures how well two grey renderings match by walking their common area once, counting dark
 * pixels and summing ink, then turning the totals into ratios. The bounds check reports each ratio
 * through its own gtest expectation, so one run shows every miss.
 */
#include "support/ImageAgreement.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zerevuviv::test {

namespace {

bool Below(const GreyImage& image, int x, int y, int threshold) { return image.At(x, y) < threshold; }

// Looks at the 3 x 3 block around the pixel, so an outline shifted by one pixel still counts as
// near.
bool InkNear(const GreyImage& image, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (Below(image, x + dx, y + dy, AnyInk)) return true;
  return false;
}

}  // namespace

Agreement Compare(const GreyImage& ours, const GreyImage& theirs) {
  long both = 0, either = 0, oursDark = 0, theirsDark = 0, oursNear = 0, theirsNear = 0;
  double oursInk = 0, theirsInk = 0;
  const int width = std::min(ours.width, theirs.width), height = std::min(ours.height, theirs.height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool o = Below(ours, x, y, Dark), t = Below(theirs, x, y, Dark);
      both += o && t;
      either += o || t;
      if (o) {
        ++oursDark;
        oursNear += InkNear(theirs, x, y);
      }
      if (t) {
        ++theirsDark;
        theirsNear += InkNear(ours, x, y);
      }
      oursInk += 255 - ours.At(x, y);
      theirsInk += 255 - theirs.At(x, y);
    }
  }
  Agreement a;
  // With 90 pixels dark in both and 100 dark in either, this is 0.9; with no dark pixels at all it
  // is 1.
  a.overlap = either ? double(both) / double(either) : 1;
  a.oursNearTheirs = oursDark ? double(oursNear) / double(oursDark) : 1;
  a.theirsNearOurs = theirsDark ? double(theirsNear) / double(theirsDark) : 1;
  a.inkRatio = theirsInk > 0 ? oursInk / theirsInk : 0;
  a.darkPixels = oursDark;
  return a;
}

void ExpectAgreement(const Agreement& agreement, const AgreementBounds& bounds) {
  // Strictly greater, so even a minimum of 0 rejects a page without dark pixels.
  EXPECT_GT(agreement.darkPixels, bounds.minDarkPixels);
  EXPECT_GE(agreement.overlap, bounds.minOverlap);
  EXPECT_GE(agreement.oursNearTheirs, bounds.minOursNearTheirs);
  EXPECT_GE(agreement.theirsNearOurs, bounds.minTheirsNearOurs);
  EXPECT_NEAR(agreement.inkRatio, 1.0, bounds.inkRatioTolerance);
}

}  // namespace zerevuviv::test
