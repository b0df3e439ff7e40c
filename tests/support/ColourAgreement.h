// How far two renderings of a page in colour agree: ours and a reference
// (dvips with Ghostscript). The reference is first moved so that the DVI
// origins meet (referenceOrigin: where the DVI origin lies in it), then by
// the shift of at most MaxShift pixels either way that makes the most dark
// pixels meet; after that a pixel agrees when the other picture has a like
// pixel within MaxShift pixels.
#pragma once

#include "support/PngReader.h"

namespace zerevuviv::test {

struct ColourAgreement {
  int shiftX = 0, shiftY = 0;        // of the reference, after the origins met
  long oursDark = 0, theirsDark = 0;  // luminance below 128
  double oursNearTheirs = 0;         // share of our dark pixels with a dark one of theirs near
  double theirsNearOurs = 0;
  long theirsColoured = 0;           // reference pixels that are not grey
  double colouredMatched = 0;        // share of those with a pixel of ours of their colour near
};

constexpr int MaxShift = 2;
constexpr int ColourTolerance = 40;  // per channel, 0 .. 255

ColourAgreement CompareColour(const RgbImage& ours, const RgbImage& theirs, int referenceOriginX,
                              int referenceOriginY);

// The bounds the end-to-end tests hold pages in colour to: 97 % of the dark
// pixels each way and 90 % of the reference's coloured pixels.
void ExpectColourAgreement(const ColourAgreement& a, long minDark = 1000);

}  // namespace zerevuviv::test
