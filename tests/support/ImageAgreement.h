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

// The least agreement a comparison must reach.
struct AgreementBounds {
  long minDarkPixels = 0;
  double minOverlap = 0;
  double minOursNearTheirs = 0;
  double minTheirsNearOurs = 0;
  double inkRatioTolerance = 0;  // |inkRatio - 1| at most
};

// Two renderings from the same PK files at full size.
constexpr AgreementBounds SamePkFilesAtFullSize{10000, 0.90, 0.999, 0.999, 0.02};

// Adds a test failure for each bound the agreement misses.
void ExpectAgreement(const Agreement& agreement, const AgreementBounds& bounds);

}  // namespace zerevuviv::test
