#include "platform/ScreenDevice.h"

namespace zerevuviv {

TScreenDevice::TScreenDevice(const QRect& rect) : canvas_(rect.width(), rect.height(), -1) {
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
  if (canvas_.Width() == 0 || canvas_.Height() == 0) return QImage();
  QImage image(canvas_.Pixels().data(), canvas_.Width(), canvas_.Height(), canvas_.Width(), QImage::Format_Indexed8);
  QList<QRgb> colours;
  for (const TRgbColor& c : canvas_.Colors()) colours.push_back(qRgb(c.red, c.green, c.blue));
  image.setColorTable(colours);
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

}  // namespace zerevuviv
