// What the page renderer needs of a device it draws on: the screen's page
// view, a printer, the print preview, or an image in memory. The operations
// follow the graphics calls the renderer was designed around
// (GetDeviceCaps NUMCOLORS, SetDIBitsToDevice, an AND pen, palettes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bitmaps/BitmapView.h"

namespace zerevuviv {

struct TRgbColor {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const TRgbColor& o) const { return red == o.red && green == o.green && blue == o.blue; }
  bool operator!=(const TRgbColor& o) const { return !(*this == o); }
};

// A device-independent bitmap: width x height pixels of depth 1, 4 or 8
// bits, rows padded to 4 bytes and stored bottom row first, and a colour
// table of 2^depth entries; or of depth 24, each pixel its red, green and
// blue bytes, without a colour table.
struct TDib {
  int width = 0, height = 0;  // pixels
  int depth = 1;              // bits per pixel
  std::vector<TRgbColor> colors;
  std::vector<std::uint8_t> bits;

  std::size_t RowBytes() const { return DibRowBytes(width, depth); }
};

class TOutputDevice {
 public:
  virtual ~TOutputDevice() = default;

  // GetDeviceCaps(NUMCOLORS): the device's colour count; -1 for a device with
  // more colours than a palette holds.
  virtual int NumColors() const = 0;

  // SetDIBitsToDevice: copies the width x height source rectangle whose
  // lower-left corner is pixel (srcX, srcY) of the bottom-up bitmap, 1:1, to
  // the device rectangle whose top-left corner is (x, y). Only the scan lines
  // firstScan .. firstScan + scanCount - 1 (counted from the bottom) are
  // supplied; the rest of the source rectangle is not drawn. Everything is
  // clipped to the device.
  virtual void SetDIBitsToDevice(int x, int y, int width, int height, int srcX, int srcY, int firstScan,
                                 int scanCount, const TDib& dib) = 0;

  // The page frame: the closed path (0, 0) -> (0, bottom) -> (right, bottom)
  // -> (right, 0) -> (0, 0) with a dotted pen one pixel wide and the AND
  // raster operation (R2_MASKPEN): each pixel becomes pixel AND pen.
  virtual void DrawDottedFrame(int right, int bottom, TRgbColor pen) = 0;

  // The logical palette: UnrealizeObject, SelectPalette (foreground) and
  // RealizePalette of a palette of these colours; returns the number of
  // system palette entries that changed. A device without palettes has
  // nothing to change and reports 0.
  virtual int RealizePalette(const std::vector<TRgbColor>& /*palette*/) { return 0; }
  // UpdateColors: remaps the window's pixels to a changed palette.
  virtual void UpdateColors() {}
  // The device's whole window is to be drawn again, without erasing.
  virtual void InvalidateWindow() {}
};

}  // namespace zerevuviv
