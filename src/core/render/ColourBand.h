// The band of a page in colour. The renderer draws the items of one colour
// at a time into its ink band (the band of the grey path: grey levels from
// 0, paper, to full ink) and blends each such run into this band of red,
// green and blue, from the colour under it to the run's ink by the share of
// ink of its level, gamma-corrected as the grey palette is; then the next
// run. Over a white paper a black run gives the grey palette's colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/OutputDevice.h"
#include "render/PageLayers.h"
#include "bitmaps/RasterPrimitives.h"

namespace zerevuviv {

// The colours above which a device takes colour bands; devices with fewer
// (grey-scale and monochrome printers) take their luminance.
constexpr int ColourDeviceColours = 256;
bool TakesColour(int numColors);

// Luminance of a colour, 0 .. 255 (Rec. 601 weights).
std::uint8_t Luminance(TRgbColor c);

class TColourBand {
 public:
  // A 24-bit bitmap of width x rows (with its 8-bit grey copy unless
  // `colour`) and the shares of `levels` ink levels; false without memory.
  bool Prepare(int width, int rows, int levels, double gamma, bool colour);

  // Starts a band of `rows` rows whose every pixel is `paper`.
  void Start(int rows, TRgbColor paper);

  // Blends the ink band's pixels inside `area` (band pixels: column 0 and
  // row 0 are the band's top-left) onto this band in `ink`, then clears them
  // in the ink band.
  void ComposeInk(const TBitmapView& inkBand, TRasterRect area, TRgbColor ink);

  // Lays `image`, scaled to w x h, at band pixel (x, y) over this band.
  void ComposeImage(const TRgbaImage& image, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h);

  // The band for a colour device (24 bits) or, for one with fewer colours,
  // its luminance as 8-bit greys (Prepare made room for it).
  const TDib& Output(bool colour);

 private:
  // Band row y (from the top) of a bottom-up bitmap of rows_ rows.
  std::uint8_t* Row(TDib& dib, int y) { return dib.bits.data() + std::size_t(rows_ - 1 - y) * dib.RowBytes(); }

  TDib rgb_;
  TDib grey_;
  int rows_ = 0;                  // of the band being drawn
  std::vector<double> shares_;    // of each ink level
  int levels_ = 0;
  double gamma_ = 0;
};

}  // namespace zerevuviv
