/*
 * Turns a gamma value into a white-to-black ramp for a band bitmap's colour table, and realizes a
 * palette copied from the first such table on the output device.
 */
#include "render/GreyPalette.h"

#include <cmath>

#include "platform/ReentryGuard.h"

namespace zerevuviv {

namespace {

const TRgbColor Paper{255, 255, 255};
const TRgbColor Ink{0, 0, 0};

}  // namespace

double InkShare(int i, int n, double gamma) {
  const double g = double(i) / (n - 1);
  const double paperShare = double(n - 1 - i) / (n - 1);
  if (gamma > 0) return std::pow(g, 1 / gamma);
  // With gamma -1 and 16 levels, level 10 has paperShare 5/15, so its ink share is 2/3 and its
  // channels come to 85.
  if (gamma < 0) return 1 - std::pow(paperShare, -gamma);
  return i == n - 1 ? 1 : 0;  // no gamma: pure black and white
}

void FillGreyRamp(std::vector<TRgbColor>& ramp, int n, double gamma) {
  // At least two levels, since InkShare divides by n - 1.
  ramp.resize(std::size_t(n < 2 ? 2 : n));
  n = int(ramp.size());
  for (int i = 0; i < n; ++i) {
    const double share = InkShare(i, n, gamma);
    ramp[std::size_t(i)] = TRgbColor{MixChannel(Paper.red, Ink.red, share), MixChannel(Paper.green, Ink.green, share),
                                     MixChannel(Paper.blue, Ink.blue, share)};
  }
}

void BuildGreyPalette(TGreyPalette& palette, TDib* bandDib, double gamma, TOutputDevice& dc) {
  if (bandDib == nullptr) return;
  FillGreyRamp(bandDib->colors, 1 << bandDib->depth, gamma);
  // Later calls refresh only the band's own table; the logical palette keeps the first call's
  // depth and gamma.
  if (!palette.firstBuild) return;
  palette.firstBuild = false;
  palette.colors = bandDib->colors;
  RealizeGreyPalette(palette, false, dc);
}

bool RealizeGreyPalette(TGreyPalette& palette, bool invalidate, TOutputDevice& dc) {
  if (palette.realizing) return false;
  TReentryGuard guard(palette.realizing);
  if (palette.colors.empty()) return false;
  // No colours changed, so nothing needs repainting; the result is still true.
  if (dc.RealizePalette(palette.colors) <= 0) return true;
  if (invalidate)
    dc.InvalidateWindow();
  else
    dc.UpdateColors();
  return true;
}

}  // namespace zerevuviv
