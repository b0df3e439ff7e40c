// Where a page lands on paper and in the print preview: the scale from the
// printer's resolution, the page area centred on the printable area, the
// preview's reduction, and the preview's page box and page edges.
//
// Printer pixels are the device pixels of the printable area, (0, 0) at its
// top-left corner; view pixels are what DrawPage draws (printer pixels when
// printing, preview window pixels when previewing).
#pragma once

#include <cstdint>
#include <string>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// What the printout learns of the device it prints on.
struct TPrinterCaps {
  int logPixelsX = 0, logPixelsY = 0;  // dots per inch
  int horzRes = 0, vertRes = 0;        // printable area, printer pixels
};

struct TPrintGeometry {
  double scale = 0;                    // view pixels per font pixel: the Zoom to draw with
  double factor = 1;                   // view pixels per printer pixel (the preview's reduction)
  int pageWidth = 0, pageHeight = 0;   // page area, printer pixels
  int offsetX = 0, offsetY = 0;        // page area's top-left corner, printer pixels, never negative
  int originX = 0, originY = 0;        // the page's top-left corner, view pixels
};

// Printer pixels per font pixel: the smaller of the two directions' ratios,
// so the page keeps its shape on a printer with unequal resolutions.
double PrinterScale(const TViewerOptions& options, const TPrinterCaps& caps);

// The page area (MaxWidth x MaxHeight) centred on the printable area; a page
// larger than the printable area starts at its top-left corner and is cut.
// previewWidth is the preview page window's client width in its pixels, 0
// when printing.
TPrintGeometry PrintGeometry(const TDviDocument& document, const TPrinterCaps& caps, int previewWidth = 0);

// The name of the print job: the document's file name after its last "\",
// "/" or ":".
std::string PrintJobTitle(const std::string& documentName);

struct TPixelRect {
  int left = 0, top = 0, width = 0, height = 0;
};

// The preview page inside the preview's client area: `margin` pixels from
// the left and top edges; a landscape extent (wider than high) reaches to
// `margin` from the right edge and takes its height from the extent's
// aspect in whole percent of its width, any other extent reaches to
// `margin` from the bottom and takes its width likewise from its height.
TPixelRect PreviewPageBox(int clientWidth, int clientHeight, int extentWidth, int extentHeight, int margin);

// The four edges of the page area in the preview, printer pixels: the rows
// of its top and bottom pixel rows and the columns of its left and right
// pixel columns. They run through the whole preview page.
struct TPageEdges {
  int top = 0, bottom = 0, left = 0, right = 0;
};
TPageEdges PageEdges(const TPrintGeometry& geometry);

}  // namespace zerevuviv
