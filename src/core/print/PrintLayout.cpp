/*
 * Turns a printer's resolution and printable area into the numbers a page is drawn with.
 * PrintGeometry works in printer pixels first, page size and then centring offset, and only
 * afterwards multiplies by the preview's factor to get view pixels. PageEdges reads the
 * printer-pixel part of that result, while PreviewPageBox stands apart and works from window sizes
 * alone.
 */
#include "print/PrintLayout.h"

#include <algorithm>
#include <cmath>

#include "options/NumberParsing.h"
#include "options/ViewerOptions.h"

namespace zerevuviv {

namespace {

// (printable - page + 1) / 2, truncated toward zero, raised to 0 when the
// page is larger than the printable area.
int CentringOffset(int printable, int page) {
  // Printable 4960 and page 4801 give (159 + 1) / 2 = 80; the subtraction is done in 64 bits so
  // that it cannot overflow.
  const std::int64_t offset = (std::int64_t(printable) - page + 1) / 2;
  return int(std::clamp<std::int64_t>(offset, 0, 32767));
}

// The clamp comes before the cast because converting an out-of-range double to int is undefined.
int TruncatedHalfUp(double v) { return int(std::clamp(std::trunc(v + 0.5), -32768.0, 32767.0)); }

}  // namespace

double PrinterScale(const TViewerOptions& options, const TPrinterCaps& caps) {
  return std::min(caps.logPixelsX / options.ResX, caps.logPixelsY / options.ResY);
}

TPrintGeometry PrintGeometry(const TDviDocument& document, const TPrinterCaps& caps, int previewWidth) {
  TPrintGeometry g;
  const double s = PrinterScale(document.options, caps);
  g.pageWidth = RoundShort(double(document.File.MaxWidth) * s * document.File.PixelsPerUnitX);
  g.pageHeight = RoundShort(double(document.File.MaxHeight) * s * document.File.PixelsPerUnitY);
  g.offsetX = CentringOffset(caps.horzRes, g.pageWidth);
  g.offsetY = CentringOffset(caps.vertRes, g.pageHeight);
  // Otherwise factor stays 1 and view pixels equal printer pixels; the second test also avoids
  // dividing by zero.
  if (previewWidth > 0 && caps.horzRes > 0) g.factor = double(previewWidth) / caps.horzRes;
  g.scale = s * g.factor;
  g.originX = TruncatedHalfUp(g.offsetX * g.factor);
  g.originY = TruncatedHalfUp(g.offsetY * g.factor);
  return g;
}

std::string PrintJobTitle(const std::string& documentName) { return FileNameOf(documentName); }

TPixelRect PreviewPageBox(int clientWidth, int clientHeight, int extentWidth, int extentHeight, int margin) {
  TPixelRect box;
  box.left = margin;
  box.top = margin;
  if (extentWidth <= 0 || extentHeight <= 0) return box;
  if (extentWidth > extentHeight) {
    box.width = std::max(0, clientWidth - margin - box.left);
    // The percentage is cut to a whole number before use: 297 x 210 gives 21000 / 297 = 70, so a
    // width of 500 gets a height of 350.
    const std::int64_t percent = std::int64_t(extentHeight) * 100 / extentWidth;
    box.height = int(box.width * percent / 100);
  } else {
    box.height = std::max(0, clientHeight - margin - box.top);
    const std::int64_t percent = std::int64_t(extentWidth) * 100 / extentHeight;
    box.width = int(box.height * percent / 100);
  }
  return box;
}

TPageEdges PageEdges(const TPrintGeometry& geometry) {
  TPageEdges edges;
  edges.top = geometry.offsetY;
  edges.bottom = geometry.offsetY + geometry.pageHeight - 1;
  edges.left = geometry.offsetX;
  edges.right = geometry.offsetX + geometry.pageWidth - 1;
  return edges;
}

}  // namespace zerevuviv
