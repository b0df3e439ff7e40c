// The page view's paint as an output device. The bands of one paint land,
// one view pixel per device pixel, in an image of the paint rectangle (in
// picture coordinates), which the view then draws unscaled; on a screen of
// device pixel ratio 2 the page is drawn with twice the pixels, never blown
// up. The pixels are those of zerevuviv-render's image of the same picture.
#pragma once

#include <QImage>
#include <QRect>

#include "platform/MemoryDevice.h"
#include "platform/OutputDevice.h"

namespace zerevuviv {

class TScreenDevice : public TOutputDevice {
 public:
  // `rect`: the device pixels to paint, in picture coordinates.
  explicit TScreenDevice(const QRect& rect);

  // A true-colour screen: more colours than any palette holds.
  int NumColors() const override { return -1; }
  void SetDIBitsToDevice(int x, int y, int width, int height, int srcX, int srcY, int firstScan, int scanCount,
                         const TDib& dib) override;
  void DrawDottedFrame(int right, int bottom, TRgbColor pen) override;

  // The painted rectangle as an image for a screen of `devicePixelRatio`.
  QImage Image(double devicePixelRatio) const;

 private:
  TMemoryDevice canvas_;
};

}  // namespace zerevuviv
