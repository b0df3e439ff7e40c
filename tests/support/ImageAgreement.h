// How far two renderings of one page agree, pixel by pixel: ours and a
// peer's (dvipng), both with the DVI origin at (0, 0).
#pragma once

#include "support/PngReader.h"

namespace zerevuviv::test {

struct Agreement {
  double overlap = 0;         // |ours and theirs| / |ours or theirs|, dark pixels
  double oursNearTheirs = 0;  // share of our dark pixels with any ink of theirs within one pixel
  double theirsNearOurs = 0;  // and the other way round
  double inkRatio = 0;        // our total ink over theirs (sum of 255 - grey)
  long darkPixels = 0;        // ours
};

constexpr int Dark = 128;    // below: clearly ink
constexpr int AnyInk = 224;  // below: some ink

// Compares the common area of both pictures (ours is the page's size,
// dvipng's the paper's).
Agreement Compare(const GreyImage& ours, const GreyImage& theirs);

}  // namespace zerevuviv::test
