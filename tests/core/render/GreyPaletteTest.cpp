/*
 * Checks how a grey ramp is computed and how it travels from a band bitmap into a logical palette
 * and on to an output device. A build fills the bitmap's colours for its depth, and the first
 * build also stores them in the palette and realizes it. Realizing hands the colours to the
 * device, whose count of changed entries decides whether the window is invalidated, remapped or
 * left alone. A recording device stands in for the screen, so the tests can count these calls and
 * start a nested one.
 */
#include "render/GreyPalette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zerevuviv {
namespace {

std::vector<int> Reds(const std::vector<TRgbColor>& colors) {
  std::vector<int> reds;
  for (TRgbColor c : colors) reds.push_back(c.red);
  return reds;
}

TEST(FillGreyRamp, GivesTheLinearRampForGammaOneAndMinusOne) {
  // Sixteen levels leave 15 steps of 255 / 15 = 17, so level i is 255 - 17 * i: level 8 gives 119.
  const std::vector<int> linear16 = {255, 238, 221, 204, 187, 170, 153, 136, 119, 102, 85, 68, 51, 34, 17, 0};
  for (double gamma : {1.0, -1.0}) {
    SCOPED_TRACE(gamma);
    std::vector<TRgbColor> ramp;
    FillGreyRamp(ramp, 16, gamma);
    EXPECT_EQ(Reds(ramp), linear16);
    for (TRgbColor c : ramp) EXPECT_TRUE(c.red == c.green && c.green == c.blue);
    // The vector still holds the 16 colours of the first fill, so this also shows that a fill
    // replaces the old entries instead of appending.
    FillGreyRamp(ramp, 2, gamma);
    EXPECT_EQ(Reds(ramp), (std::vector<int>{255, 0}));
  }
}

TEST(FillGreyRamp, KeepsPaperAndInkAndBendsTheGreysBetween) {
  struct Case {
    double gamma;
    // The fraction is dropped, not rounded: for gamma 2, 255 * (1 - 0.7303) = 68.8 gives 68.
    int middle;  // level 8 of 16 (linear: 119)
  };
  // g = 8/15: g^(1/2) = 0.730 -> 68; 1 - (7/15)^2 = 0.782 -> 55;
  // g^2 = 0.284 -> 182; g^(1/3) = 0.811 -> 48.
  const std::vector<Case> cases = {{2.0, 68}, {-2.0, 55}, {0.5, 182}, {3.0, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gamma);
    std::vector<TRgbColor> ramp;
    FillGreyRamp(ramp, 16, c.gamma);
    EXPECT_EQ(ramp.front(), (TRgbColor{255, 255, 255}));
    EXPECT_EQ(ramp.back(), (TRgbColor{0, 0, 0}));
    EXPECT_EQ(ramp[8].red, c.middle);
    // Strictly darker at each step, so no two of the 16 levels merge even where the curve is
    // flattest.
    for (std::size_t i = 1; i < ramp.size(); ++i) EXPECT_LT(ramp[i].red, ramp[i - 1].red) << i;
  }
}

// A device with a palette: it reports how many entries a realisation
// changed and what it was asked to do.
class TPaletteDevice : public TOutputDevice {
 public:
  int changes = 0;
  int realized = 0, updated = 0, invalidated = 0;
  std::vector<TRgbColor> lastPalette;
  TGreyPalette* reenter = nullptr;  // realized again from inside, as the system's notification does
  // Starts true so that only a nested call that really ran and was refused can turn it false.
  bool reenteredResult = true;

  int NumColors() const override { return 256; }
  void SetDIBitsToDevice(int, int, int, int, int, int, int, int, const TDib&) override {}
  void DrawDottedFrame(int, int, TRgbColor) override {}
  int RealizePalette(const std::vector<TRgbColor>& palette) override {
    ++realized;
    lastPalette = palette;
    // Runs while the outer realisation is still in progress. As reenter stays set, a nested call
    // that was let through would come back here without end.
    if (reenter) reenteredResult = RealizeGreyPalette(*reenter, true, *this);
    return changes;
  }
  void UpdateColors() override { ++updated; }
  void InvalidateWindow() override { ++invalidated; }
};

TEST(BuildGreyPalette, MakesTheLogicalPaletteOnceAndRecoloursTheBandAfterwards) {
  TGreyPalette palette;
  TPaletteDevice device;
  TDib dib;
  dib.depth = 4;
  BuildGreyPalette(palette, &dib, 1.0, device);
  EXPECT_EQ(dib.colors.size(), 16u);
  EXPECT_EQ(palette.colors, dib.colors);
  EXPECT_EQ(device.realized, 1);
  EXPECT_EQ(device.lastPalette, dib.colors);

  // A copy, because the next build overwrites the bitmap's colours.
  const std::vector<TRgbColor> first = dib.colors;
  BuildGreyPalette(palette, &dib, 2.0, device);  // Gamma changed in the options
  EXPECT_NE(dib.colors, first);
  EXPECT_EQ(palette.colors, first) << "the palette keeps the colours of the first band bitmap";
  EXPECT_EQ(device.realized, 1);

  // A null bitmap must not use up the first build, or the palette would stay empty once a bitmap
  // exists.
  TGreyPalette untouched;
  BuildGreyPalette(untouched, nullptr, 1.0, device);  // no band bitmap yet
  EXPECT_TRUE(untouched.firstBuild);
  EXPECT_TRUE(untouched.colors.empty());
}

TEST(RealizeGreyPalette, RedrawsOrRemapsOnlyWhenSystemColoursChanged) {
  struct Case {
    const char* name;
    int changes;
    bool invalidate;
    int updated, invalidated;
  };
  // With no changed entries the invalidate flag has no effect; otherwise it picks exactly one of
  // the two calls.
  const std::vector<Case> cases = {{"nothing changed", 0, true, 0, 0},
                                   {"changed, redraw", 5, true, 0, 1},
                                   {"changed, remap", 5, false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGreyPalette palette;
    // Filled by hand in place of a build, since an empty palette is refused before the device is
    // asked.
    palette.colors = {TRgbColor{255, 255, 255}, TRgbColor{0, 0, 0}};
    TPaletteDevice device;
    device.changes = c.changes;
    EXPECT_TRUE(RealizeGreyPalette(palette, c.invalidate, device));
    EXPECT_EQ(device.updated, c.updated);
    EXPECT_EQ(device.invalidated, c.invalidated);
    EXPECT_FALSE(palette.realizing);
  }
}

TEST(RealizeGreyPalette, RefusesWithoutAPaletteAndWhileARealisationRuns) {
  TPaletteDevice device;
  TGreyPalette none;
  EXPECT_FALSE(RealizeGreyPalette(none, true, device));
  EXPECT_EQ(device.realized, 0);

  TGreyPalette palette;
  palette.colors = {TRgbColor{255, 255, 255}, TRgbColor{0, 0, 0}};
  device.reenter = &palette;
  EXPECT_TRUE(RealizeGreyPalette(palette, true, device));
  EXPECT_FALSE(device.reenteredResult);
  // One call, not two: the nested attempt was turned away before it reached the device.
  EXPECT_EQ(device.realized, 1);
  EXPECT_FALSE(palette.realizing) << "the guard is cleared on the way out";
}

TEST(RealizeGreyPalette, IsASuccessfulNoOpOnADeviceWithoutPalettes) {
  struct TPlainDevice : TOutputDevice {
    int NumColors() const override { return -1; }
    void SetDIBitsToDevice(int, int, int, int, int, int, int, int, const TDib&) override {}
    void DrawDottedFrame(int, int, TRgbColor) override {}
  } device;
  TGreyPalette palette;
  TDib dib;
  dib.depth = 1;
  BuildGreyPalette(palette, &dib, 1.0, device);
  // Depth 1 gives two colours, kept even though this device has no palette; without them the call
  // below would return false.
  EXPECT_EQ(palette.colors.size(), 2u);
  EXPECT_TRUE(RealizeGreyPalette(palette, true, device));
}

}  // namespace
}  // namespace zerevuviv
