#include "print/PainterDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPaintEngine>
#include <QPen>

namespace zerevuviv {

namespace {

unsigned PixelValue(const std::uint8_t* row, int x, int depth) {
  const int bit = x * depth;
  return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
}

QVector<QRgb> ColorTable(const TDib& dib) {
  QVector<QRgb> table;
  for (const TRgbColor& c : dib.colors) table.push_back(qRgb(c.red, c.green, c.blue));
  table.resize(1 << dib.depth, qRgb(0, 0, 0));
  return table;
}

// A 1-bit band of white paper and black ink becomes an image whose bit 0 is
// ink: a PDF file then holds it as a one-bit stencil painted black, and
// every other paint engine draws it as it is.
bool IsInkStencil(const TDib& dib) {
  return dib.depth == 1 && dib.colors.size() == 2 && dib.colors[0] == TRgbColor{255, 255, 255} &&
         dib.colors[1] == TRgbColor{0, 0, 0};
}

// Columns x .. x + count - 1 of a bitmap row into an image row; stencil
// rows are inverted.
void CopyRow(const TDib& dib, const std::uint8_t* row, int x, int count, bool stencil, uchar* out, bool* blank) {
  if (dib.depth == 1) {
    const int bytes = (count + 7) / 8;
    if (x % 8 == 0) {
      std::memcpy(out, row + x / 8, std::size_t(bytes));
    } else {
      std::memset(out, 0, std::size_t(bytes));
      for (int i = 0; i < count; ++i)
        if (PixelValue(row, x + i, 1)) out[i >> 3] |= uchar(0x80 >> (i & 7));
    }
    if (count % 8 != 0) out[bytes - 1] &= uchar(0xff00 >> (count % 8));
    for (int i = 0; i < bytes; ++i) {
      if (out[i] != 0) *blank = false;
      if (stencil) out[i] = uchar(~out[i]);
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    out[i] = uchar(PixelValue(row, x + i, dib.depth));
    if (out[i] != 0) *blank = false;
  }
}

// `rows` rows of a 24-bit bitmap from scan line `highScan` down, `columns`
// pixels from column x; blank when every pixel is white paper.
TDibPart RgbRectToImage(const TDib& dib, int x, int highScan, int columns, int rows, QPoint offset) {
  TDibPart part;
  QImage image(columns, rows, QImage::Format_RGB888);
  if (image.isNull()) return part;
  const std::size_t rowBytes = dib.RowBytes();
  for (int j = 0; j < rows; ++j) {
    const std::uint8_t* from = dib.bits.data() + std::size_t(highScan - j) * rowBytes + std::size_t(x) * 3;
    uchar* out = image.scanLine(j);
    std::memcpy(out, from, std::size_t(columns) * 3);
    for (int i = 0; i < columns * 3 && part.blank; ++i) part.blank = out[i] == 255;
  }
  part.image = std::move(image);
  part.offset = offset;
  return part;
}

}  // namespace

TDibPart DibRectToImage(const TDib& dib, int srcX, int srcY, int width, int height, int firstScan, int scanCount) {
  TDibPart part;
  if (dib.depth != 1 && dib.depth != 4 && dib.depth != 8 && dib.depth != 24) return part;
  // Columns and rows of the rectangle that the bitmap holds; rectangle row j
  // (from the top) is scan line srcY + height - 1 - j.
  const int firstColumn = std::max(0, -srcX), endColumn = std::min(width, dib.width - srcX);
  const int lowScan = std::max({srcY, firstScan, 0});
  const int highScan = std::min({srcY + height - 1, firstScan + scanCount - 1, dib.height - 1});
  if (endColumn <= firstColumn || highScan < lowScan) return part;
  const int columns = endColumn - firstColumn, rows = highScan - lowScan + 1;
  if (dib.depth == 24) return RgbRectToImage(dib, srcX + firstColumn, highScan, columns, rows,
                                              QPoint(firstColumn, srcY + height - 1 - highScan));
  QImage image(columns, rows, dib.depth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
  if (image.isNull()) return part;
  const bool stencil = IsInkStencil(dib);
  image.setColorTable(stencil ? QVector<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)} : ColorTable(dib));
  const std::size_t rowBytes = dib.RowBytes();
  for (int j = 0; j < rows; ++j) {
    const int scan = highScan - j;
    CopyRow(dib, dib.bits.data() + std::size_t(scan) * rowBytes, srcX + firstColumn, columns, stencil,
            image.scanLine(j), &part.blank);
  }
  part.image = std::move(image);
  part.offset = QPoint(firstColumn, srcY + height - 1 - highScan);
  return part;
}

TPainterDevice::TPainterDevice(QPainter& painter, int numColors, double pixelsPerUnit)
    : painter_(painter), numColors_(numColors), pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 1.0) {}

int TPainterDevice::ToPixels(int logical) const { return int(std::lround(logical * pixelsPerUnit_)); }

void TPainterDevice::SetDIBitsToDevice(int x, int y, int width, int height, int srcX, int srcY, int firstScan,
                                       int scanCount, const TDib& dib) {
  // The rectangle in painter pixels; bands arrive at 1:1 pixels.
  const int left = ToPixels(x), top = ToPixels(y);
  const int columns = ToPixels(x + width) - left, rows = ToPixels(y + height) - top;
  const TDibPart part = DibRectToImage(dib, srcX, srcY, columns, rows, firstScan, scanCount);
  if (part.image.isNull()) return;
  // Paper is white: a band without ink adds nothing to the page.
  if (part.blank && (dib.depth == 24 || (!dib.colors.empty() && dib.colors[0] == TRgbColor{255, 255, 255}))) {
    ++blankBandsSkipped_;
    return;
  }
  painter_.save();
  // A band must reach the paper exactly: never as JPEG in a PDF file.
  painter_.setRenderHint(QPainter::LosslessImageRendering);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter_.setPen(QPen(Qt::black));  // the colour a PDF file paints a stencil with
  painter_.drawImage(QPoint(left, top) + part.offset, part.image);
  painter_.restore();
  ++bandsDrawn_;
}

void TPainterDevice::DrawMaskedLine(QPoint from, QPoint to, QColor color) {
  painter_.save();
  QPen pen(color, 0, Qt::DotLine);
  pen.setCosmetic(true);
  painter_.setPen(pen);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  // Ink stays ink, paper takes the pen's colour (pixel AND pen), where the
  // paint engine can combine pixels; elsewhere the line is drawn over.
  if (painter_.paintEngine() && painter_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
    painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  painter_.drawLine(from, to);
  painter_.restore();
}

void TPainterDevice::DrawDottedFrame(int right, int bottom, TRgbColor pen) {
  const QColor color(pen.red, pen.green, pen.blue);
  const QPoint corners[] = {{0, 0}, {0, ToPixels(bottom)}, {ToPixels(right), ToPixels(bottom)}, {ToPixels(right), 0}};
  for (int i = 0; i < 4; ++i) DrawMaskedLine(corners[i], corners[(i + 1) % 4], color);
}

void TPainterDevice::DrawPageEdges(const TPageEdges& edges, int width, int height) {
  const QColor red(255, 0, 0);
  for (int y : {edges.top, edges.bottom}) DrawMaskedLine(QPoint(0, ToPixels(y)), QPoint(width, ToPixels(y)), red);
  for (int x : {edges.left, edges.right}) DrawMaskedLine(QPoint(ToPixels(x), 0), QPoint(ToPixels(x), height), red);
}

}  // namespace zerevuviv
