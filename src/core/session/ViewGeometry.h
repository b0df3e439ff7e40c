// The page view's geometry as plain numbers: where the page stands in the
// scrolled picture, how large the picture is, the scroll units, ranges and
// position, the viewport commands and the zoom that fits the window. No
// widget is involved; the window copies these values into its scroll bars.
//
// Lengths are view pixels unless they say font pixels (pixels at ResX x ResY).
#pragma once

#include <cstdint>

#include "dvi/DviDocument.h"
#include "options/ViewerOptions.h"
#include "render/PageRenderer.h"

namespace zerevuviv {

// The smallest and largest zoom the view shows.
constexpr double MinZoom = 0.05;
constexpr double MaxZoom = 1.0;
// The zoom commands multiply or divide by this.
constexpr double ZoomStep = 1.2;

// The page at zoom 1: its margins and size in font pixels.
struct TPageExtent {
  double marginX = 0, marginY = 0;  // BorderX, BorderY in font pixels
  double width = 0, height = 0;     // MaxWidth x PixelsPerUnitX, MaxHeight x PixelsPerUnitY
};

// A border length in font pixels: its value times the unit's inches times
// the resolution; a value in px is a pixel count as it stands.
double MarginInFontPixels(const TLength& border, double resolution);
TPageExtent PageExtentOf(const TDviDocument& document);

enum class TViewportCommand { Left, Right, Up, Down, TopLeft, BottomRight };

class TViewGeometry {
 public:
  // The layout of an open document at `zoom` in a client area of the given
  // size; the scroll position is kept, clamped to the new ranges.
  void LayOut(const TPageExtent& page, double zoom, int clientWidth, int clientHeight);
  // The layout without a document: no origin, no picture, units 1 x 1,
  // ranges 0 x 0, position (0, 0).
  void Reset(int clientWidth, int clientHeight);
  // A new client size; the next LayOut or Reset uses it.
  void SetClientSize(int clientWidth, int clientHeight);

  // A scroll request, clamped to 0 .. range in each direction.
  void ScrollTo(std::int64_t x, std::int64_t y);
  void ScrollBy(std::int64_t dx, std::int64_t dy) { ScrollTo(std::int64_t(scrollX_) + dx, std::int64_t(scrollY_) + dy); }
  // Half a client area left, right, up or down (truncated to whole units),
  // or to a corner.
  void Apply(TViewportCommand command);

  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  int OriginX() const { return originX_; }
  int OriginY() const { return originY_; }
  std::int64_t PictureWidth() const { return pictureWidth_; }
  std::int64_t PictureHeight() const { return pictureHeight_; }
  int UnitX() const { return unitX_; }
  int UnitY() const { return unitY_; }
  int RangeX() const { return rangeX_; }  // units
  int RangeY() const { return rangeY_; }
  int ScrollX() const { return scrollX_; }  // units, 0 .. RangeX
  int ScrollY() const { return scrollY_; }
  // The picture point at the client area's top-left corner.
  std::int64_t ScrollPixelsX() const { return std::int64_t(scrollX_) * unitX_; }
  std::int64_t ScrollPixelsY() const { return std::int64_t(scrollY_) * unitY_; }

  // Printing places the page itself and borrows the origin meanwhile.
  void SetOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
  }

 private:
  int clientWidth_ = 0, clientHeight_ = 0;  // 0 .. 65535
  int originX_ = 0, originY_ = 0;
  std::int64_t pictureWidth_ = 0, pictureHeight_ = 0;
  int unitX_ = 1, unitY_ = 1;
  int rangeX_ = 0, rangeY_ = 0;
  int scrollX_ = 0, scrollY_ = 0;
};

// The zoom at which the picture (the page, both margins and 20 font pixels)
// fills the client area in both directions, one of them possibly scrolling:
// the larger of the two ratios, not yet clamped.
double FitZoom(const TPageExtent& page, int clientWidth, int clientHeight);
// The zoom at which the picture's width fills the client area, and the one
// at which the whole picture fits into it (the smaller ratio); not clamped.
double FitWidthZoom(const TPageExtent& page, int clientWidth);
double FitPageZoom(const TPageExtent& page, int clientWidth, int clientHeight);
// The client width (view pixels) that shows the whole width of an A4 and of
// a letter page with the margins of `options` at its zoom.
int StartClientWidth(const TViewerOptions& options);
// The page's place in the picture and the picture's size at the current
// Zoom, whatever the window.
TPictureLayout PictureLayout(const TDviDocument& document);

// z clamped to MinZoom .. MaxZoom.
double ClampZoom(double z);

}  // namespace zerevuviv
