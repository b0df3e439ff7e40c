// An image in memory as an output device: up to 256 colours, each pixel an
// index into the image's colour list, starting white. It receives bands as
// SetDIBitsToDevice would put them on the screen; PngImage writes it as a
// PNG file. The first band of 24 bits (a page in colour) turns it into an
// image of red, green and blue bytes, which takes the bands of every depth
// after it, until Clear.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/OutputDevice.h"

namespace zerevuviv {

class TMemoryDevice : public TOutputDevice {
 public:
  static constexpr int MaxColors = 256;

  // width x height pixels, both at least 0; numColors is what NumColors()
  // reports (256 for an 8-bit display, 2 for a monochrome printer, -1 for
  // true colour). Throws std::bad_alloc when the image cannot be held.
  TMemoryDevice(int width, int height, int numColors = MaxColors);

  // As the image was made: every pixel white, the colour list white alone,
  // not in colour.
  void Clear();

  int NumColors() const override { return numColors_; }
  void SetDIBitsToDevice(int x, int y, int width, int height, int srcX, int srcY, int firstScan, int scanCount,
                         const TDib& dib) override;
  void DrawDottedFrame(int right, int bottom, TRgbColor pen) override;

  // The device point that lands on the image's top-left pixel: an image of
  // part of a page takes the page's coordinates unchanged.
  void SetOrigin(int x, int y) { originX_ = x, originY_ = y; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint8_t Index(int x, int y) const { return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
  TRgbColor Color(int x, int y) const;
  // Whether the image holds red, green and blue bytes (RgbPixels) instead of
  // colour indexes (Colors, Index, Pixels).
  bool IsRgb() const { return rgb_; }
  const std::vector<TRgbColor>& Colors() const { return colors_; }
  // Rows of Width() colour indexes, top row first.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // Rows of Width() pixels of red, green, blue, top row first.
  const std::vector<std::uint8_t>& RgbPixels() const { return rgbPixels_; }
  bool IsGrey() const;

 private:
  // The indexed pixels as red, green and blue; false without memory.
  bool TurnToRgb();
  void PutRgbRows(int x, int y, int width, int height, int srcX, int srcY, int firstScan, int scanCount,
                  const TDib& dib);

  // The index of a colour, added to the list while there is room, else the
  // nearest colour already held.
  std::uint8_t IndexOf(TRgbColor color);

  int width_, height_, numColors_;
  int originX_ = 0, originY_ = 0;  // device coordinates of pixel (0, 0)
  std::vector<TRgbColor> colors_;
  std::vector<std::uint8_t> pixels_;
  bool rgb_ = false;
  std::vector<std::uint8_t> rgbPixels_;
};

}  // namespace zerevuviv
