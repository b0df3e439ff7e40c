// The page renderer's output device on a QPainter: a printer page (a QPrinter
// or a PDF file, whose painter units are the printer's device pixels) or the
// print preview's page window, whose painter pixels are the printer's
// pixels reduced by a factor. Bands are drawn 1:1 in painter pixels.
#pragma once

#include <QImage>
#include <QPainter>

#include "platform/OutputDevice.h"
#include "print/PrintLayout.h"

namespace zerevuviv {

class TPainterDevice : public TOutputDevice {
 public:
  // numColors is what the device reports as its colour count (2 for a
  // monochrome printer, -1 for a colour one); pixelsPerUnit the painter
  // pixels per logical unit (1 on a printer, the reduction in the preview).
  TPainterDevice(QPainter& painter, int numColors, double pixelsPerUnit = 1.0);

  int NumColors() const override { return numColors_; }
  void SetDIBitsToDevice(int x, int y, int width, int height, int srcX, int srcY, int firstScan, int scanCount,
                         const TDib& dib) override;
  void DrawDottedFrame(int right, int bottom, TRgbColor pen) override;

  // The preview's page edges: red dotted lines ANDed onto the picture,
  // through the whole painter area of width x height pixels.
  void DrawPageEdges(const TPageEdges& edges, int width, int height);

  // Bands handed over so far, and those left out because they held no ink.
  int BandsDrawn() const { return bandsDrawn_; }
  int BlankBandsSkipped() const { return blankBandsSkipped_; }

 private:
  int ToPixels(int logical) const;
  void DrawMaskedLine(QPoint from, QPoint to, QColor color);

  QPainter& painter_;
  int numColors_;
  double pixelsPerUnit_;
  int bandsDrawn_ = 0, blankBandsSkipped_ = 0;
};

// The part of a SetDIBitsToDevice source rectangle (width x height, its
// lower-left corner at pixel (srcX, srcY) of the bottom-up bitmap) that lies
// inside the bitmap and its supplied scan lines, as an image, top row first.
struct TDibPart {
  QImage image;   // null when nothing of the rectangle is there
  QPoint offset;  // of the image's top-left corner inside the source rectangle
  bool blank = true;  // every pixel is paper (value 0; white in a 24-bit band)
};
TDibPart DibRectToImage(const TDib& dib, int srcX, int srcY, int width, int height, int firstScan, int scanCount);

}  // namespace zerevuviv
