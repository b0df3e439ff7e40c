/*
 * Collects the bands of one paint in a memory canvas and then converts that canvas into a Qt
 * image. Drawing calls pass straight through; Image() comes after them and copies whatever the
 * canvas holds by then, as RGB or through its palette.
 */
#include "platform/ScreenDevice.h"

namespace zerevuviv {

TScreenDevice::TScreenDevice(const QRect& rect) : canvas_(rect.width(), rect.height(), -1) {
  // With the origin at the rectangle's corner, bands keep their picture coordinates: for a
  // rectangle starting at (100, 50), that point lands on canvas pixel (0, 0).
  canvas_.SetOrigin(rect.left(), rect.top());
}

void TScreenDevice::SetDIBitsToDevice(int x, int y, int width, int height, int srcX, int srcY, int firstScan,
                                      int scanCount, const TDib& dib) {
  canvas_.SetDIBitsToDevice(x, y, width, height, srcX, srcY, firstScan, scanCount, dib);
}

void TScreenDevice::DrawDottedFrame(int right, int bottom, TRgbColor pen) {
  canvas_.DrawDottedFrame(right, bottom, pen);
}

QImage TScreenDevice::Image(double devicePixelRatio) const {
  const int width = canvas_.Width(), height = canvas_.Height();
  if (width == 0 || height == 0) return QImage();
  // An opaque image in the screen's own format is copied, not blended.
  QImage image(width, height, QImage::Format_RGB32);
  if (canvas_.IsRgb()) {
    const std::uint8_t* rgb = canvas_.RgbPixels().data();
    for (int y = 0; y < height; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      // The source pointer runs on from row to row because the canvas rows have no padding; the
      // image's rows may have some, hence scanLine().
      for (int x = 0; x < width; ++x, rgb += 3) row[x] = qRgb(rgb[0], rgb[1], rgb[2]);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
  }
  // Only the first Colors().size() entries are filled, so pixel indexes must stay below that.
  QRgb colours[TMemoryDevice::MaxColors];
  for (std::size_t i = 0; i < canvas_.Colors().size(); ++i) {
    const TRgbColor& c = canvas_.Colors()[i];
    colours[i] = qRgb(c.red, c.green, c.blue);
  }
  const std::uint8_t* index = canvas_.Pixels().data();
  for (int y = 0; y < height; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = colours[*index++];
  }
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

}  // namespace zerevuviv
