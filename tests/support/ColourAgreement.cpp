/*
 * Scores two colour renderings against each other in two passes. The first tries every small shift
 * of the reference and keeps the one where the most dark pixels coincide. The second walks our
 * picture's area with that shift and counts dark and coloured pixels that have a like one nearby.
 * The counts become shares, which the expectation function holds to fixed bounds.
 */
#include "support/ColourAgreement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zerevuviv::test {

namespace {

struct Pixel {
  int r = 255, g = 255, b = 255;
};

class View {
 public:
  // The offset is added on reading, so the view's (0, 0) is the image's (offsetX, offsetY).
  View(const RgbImage& image, int offsetX, int offsetY) : image_(image), offsetX_(offsetX), offsetY_(offsetY) {}
  Pixel At(int x, int y) const {
    std::uint8_t p[3];
    image_.At(x + offsetX_, y + offsetY_, p);
    return Pixel{p[0], p[1], p[2]};
  }

 private:
  const RgbImage& image_;
  int offsetX_, offsetY_;
};

// Luminance in integers, scaled by 1000: pure red gives 76245 and is dark, pure green gives 149685
// and is not.
bool IsDark(const Pixel& p) { return 299 * p.r + 587 * p.g + 114 * p.b < 128 * 1000; }
bool IsColoured(const Pixel& p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) >= 48; }
bool SameColour(const Pixel& a, const Pixel& b) {
  return std::abs(a.r - b.r) <= ColourTolerance && std::abs(a.g - b.g) <= ColourTolerance &&
         std::abs(a.b - b.b) <= ColourTolerance;
}

// Whether `view` has a pixel near (x, y) for which `like` holds.
template <class Like>
bool Near(const View& view, int x, int y, Like like) {
  // The pixel itself is tried first, since it often settles the matter before the 5 x 5 search.
  if (like(view.At(x, y))) return true;
  for (int dy = -MaxShift; dy <= MaxShift; ++dy)
    for (int dx = -MaxShift; dx <= MaxShift; ++dx)
      if (like(view.At(x + dx, y + dy))) return true;
  return false;
}

}  // namespace

ColourAgreement CompareColour(const RgbImage& ours, const RgbImage& theirs, int referenceOriginX,
                              int referenceOriginY) {
  ColourAgreement a;
  const View us(ours, 0, 0);
  const int width = ours.width, height = ours.height;
  // The shift that makes the most dark pixels meet, over every fourth row.
  long best = -1;
  for (int sy = -MaxShift; sy <= MaxShift; ++sy)
    for (int sx = -MaxShift; sx <= MaxShift; ++sx) {
      const View them(theirs, referenceOriginX + sx, referenceOriginY + sy);
      long meet = 0;
      for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; ++x) meet += IsDark(us.At(x, y)) && IsDark(them.At(x, y));
      // Starting from -1 lets the first shift win even when nothing meets, and ties keep the
      // earlier one. Two blank pages thus report a shift of (-2, -2).
      if (meet > best) best = meet, a.shiftX = sx, a.shiftY = sy;
    }
  const View them(theirs, referenceOriginX + a.shiftX, referenceOriginY + a.shiftY);
  long oursNear = 0, theirsNear = 0, matched = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Pixel o = us.At(x, y), t = them.At(x, y);
      if (IsDark(o)) {
        ++a.oursDark;
        oursNear += Near(them, x, y, IsDark);
      }
      if (IsDark(t)) {
        ++a.theirsDark;
        theirsNear += Near(us, x, y, IsDark);
      }
      if (IsColoured(t)) {
        ++a.theirsColoured;
        matched += Near(us, x, y, [&t](const Pixel& p) { return SameColour(p, t); });
      }
    }
  // With nothing to count a share is 1, so a blank page is caught by `minDark` in
  // ExpectColourAgreement, not by the shares.
  a.oursNearTheirs = a.oursDark ? double(oursNear) / double(a.oursDark) : 1;
  a.theirsNearOurs = a.theirsDark ? double(theirsNear) / double(a.theirsDark) : 1;
  a.colouredMatched = a.theirsColoured ? double(matched) / double(a.theirsColoured) : 1;
  return a;
}

void ExpectColourAgreement(const ColourAgreement& a, long minDark) {
  EXPECT_GT(a.oursDark, minDark);
  EXPECT_GT(a.theirsDark, minDark);
  EXPECT_GE(a.oursNearTheirs, 0.97);
  EXPECT_GE(a.theirsNearOurs, 0.97);
  EXPECT_GE(a.colouredMatched, 0.90);
}

}  // namespace zerevuviv::test
