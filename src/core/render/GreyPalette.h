// The colours of the grey levels: level 0 is the paper (white), the highest
// level the ink (black), the levels between follow Gamma. The logical
// palette is made once per run from the first band bitmap's colours.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/OutputDevice.h"

namespace zerevuviv {

// The view's logical palette and the guard of its realisation.
struct TGreyPalette {
  std::vector<TRgbColor> colors;  // empty: no palette made yet
  bool firstBuild = true;         // cleared by the first BuildGreyPalette
  bool realizing = false;         // set while RealizeGreyPalette runs
};

// The share of ink of grey level i of n >= 2: for g = i / (n - 1), g^(1/gamma)
// when gamma > 0 and 1 - (1 - g)^(-gamma) when gamma < 0; 0 or 1 without gamma.
double InkShare(int i, int n, double gamma);
// Keeps a whole value that rounding error left just below it from
// truncating to the next lower one (with Gamma -1, 255 - 255 * (1 - 5/15)
// comes out as 84.99999999999997).
constexpr double TruncationTolerance = 1e-9;

// paper + (ink - paper) * share, truncated toward zero into 0 .. 255.
inline std::uint8_t MixChannel(std::uint8_t paper, std::uint8_t ink, double share) {
  const double value = paper + (double(ink) - paper) * share + TruncationTolerance;
  if (!(value > 0)) return 0;  // also NaN
  if (value >= 255) return 255;
  return std::uint8_t(value);
}

// Fills `ramp` (without reallocating when it has the room) with n >= 2 grey
// levels from white to black. For level i, g = i / (n - 1): the ink share is
// g^(1/gamma) when gamma > 0 and 1 - (1 - g)^(-gamma) when gamma < 0.
void FillGreyRamp(std::vector<TRgbColor>& ramp, int n, double gamma);

// Fills the colour table of bandDib (nothing without one); the first time
// also makes the logical palette from it and realizes it on dc.
void BuildGreyPalette(TGreyPalette& palette, TDib* bandDib, double gamma, TOutputDevice& dc);

// Selects and realizes the logical palette on dc. When system colours
// changed, the window is drawn again (invalidate) or its pixels remapped.
// false without a palette or when called while a realisation is running
// (realizing notifies every window, this one included).
bool RealizeGreyPalette(TGreyPalette& palette, bool invalidate, TOutputDevice& dc);

}  // namespace zerevuviv
