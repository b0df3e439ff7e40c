/*
 * Computes how a page sits in a scrollable picture and which zoom fits it to a window.
 * PageExtentOf gives margins and page size in font pixels; LayOut scales these by the zoom and
 * derives origin, picture size, scroll units and ranges, in that order, since each builds on the
 * ones before. Scroll changes go through ScrollTo, which keeps the position within the current
 * ranges. The fit functions work from the same extent but only return a zoom, leaving clamping and
 * a new layout to the caller.
 */
#include "session/ViewGeometry.h"

#include <algorithm>
#include <cmath>

#include "options/NumberParsing.h"

namespace zerevuviv {

namespace {

// The client size is a 16-bit unsigned count of pixels.
int ClientSide(int pixels) { return std::clamp(pixels, 0, 65535); }

// A scroll unit: a fiftieth of the picture, at least 10 pixels and at most
// the client size.
int ScrollUnit(int client, std::int64_t picture) {
  // The lower bound is applied last and wins over a client smaller than 10 pixels, so the unit is
  // never 0 and can be divided by. A client of 800 and a picture of 2000 give a unit of 40.
  return int(std::max<std::int64_t>(10, std::min<std::int64_t>(client, picture / 50)));
}

// Units needed to scroll over what the picture has beyond the client area.
int ScrollRange(int client, std::int64_t picture, int unit) {
  // A picture smaller than the client leaves an excess of 0 and so a range of 0. Otherwise the
  // division rounds up so that the last pixels can be reached: client 800, picture 2010 and unit
  // 40 give an excess of 1210 and a range of 31.
  const std::int64_t excess = std::max<std::int64_t>(client, picture) - client;
  return int(std::min<std::int64_t>((excess + unit - 1) / unit, 32767));
}

// The zoom at which `need` font pixels fill `client` view pixels.
double Ratio(int client, double need) { return need == 0 ? 1.0 : client / need; }

constexpr double FitSlack = 20.0;  // font pixels beside the page and margins

}  // namespace

double MarginInFontPixels(const TLength& border, double resolution) {
  // The bounds test also keeps a unit outside the table from indexing LengthUnits; its value then
  // counts as pixels.
  if (border.unit == UnitPx || border.unit < 0 || border.unit >= LengthUnitCount) return border.value;
  return border.value * LengthUnits[border.unit].inchesPerUnit * resolution;
}

TPageExtent PageExtentOf(const TDviDocument& document) {
  const TViewerOptions& options = document.options;
  TPageExtent page;
  page.marginX = MarginInFontPixels(options.BorderX, options.ResX);
  page.marginY = MarginInFontPixels(options.BorderY, options.ResY);
  page.width = document.File.MaxWidth * document.File.PixelsPerUnitX;
  page.height = document.File.MaxHeight * document.File.PixelsPerUnitY;
  return page;
}

void TViewGeometry::LayOut(const TPageExtent& page, double zoom, int clientWidth, int clientHeight) {
  clientWidth_ = ClientSide(clientWidth);
  clientHeight_ = ClientSide(clientHeight);
  originX_ = RoundShort(page.marginX * zoom);
  originY_ = RoundShort(page.marginY * zoom);
  // Built on the rounded origin, not the exact margin, so that the space on both sides of the page
  // equals the origin.
  pictureWidth_ = RoundLong(2.0 * originX_ + page.width * zoom);
  pictureHeight_ = RoundLong(2.0 * originY_ + page.height * zoom);
  unitX_ = ScrollUnit(clientWidth_, pictureWidth_);
  unitY_ = ScrollUnit(clientHeight_, pictureHeight_);
  rangeX_ = ScrollRange(clientWidth_, pictureWidth_, unitX_);
  rangeY_ = ScrollRange(clientHeight_, pictureHeight_, unitY_);
  // Has to come last: it clamps the old position, kept as a count of units, to the ranges just
  // computed.
  ScrollTo(scrollX_, scrollY_);
}

void TViewGeometry::Reset(int clientWidth, int clientHeight) {
  *this = TViewGeometry();
  // The assignment above wipes the client size too. The parameters are copies, so a caller can
  // pass this object's own size.
  clientWidth_ = ClientSide(clientWidth);
  clientHeight_ = ClientSide(clientHeight);
}

// Units and ranges still belong to the previous layout after this, and ScrollTo goes on clamping
// to them until the next LayOut or Reset.
void TViewGeometry::SetClientSize(int clientWidth, int clientHeight) {
  clientWidth_ = ClientSide(clientWidth);
  clientHeight_ = ClientSide(clientHeight);
}

void TViewGeometry::ScrollTo(std::int64_t x, std::int64_t y) {
  scrollX_ = int(std::clamp<std::int64_t>(x, 0, rangeX_));
  scrollY_ = int(std::clamp<std::int64_t>(y, 0, rangeY_));
}

void TViewGeometry::Apply(TViewportCommand command) {
  const int stepX = (clientWidth_ / 2) / unitX_, stepY = (clientHeight_ / 2) / unitY_;
  switch (command) {
    case TViewportCommand::Left: ScrollBy(-stepX, 0); break;
    case TViewportCommand::Right: ScrollBy(stepX, 0); break;
    case TViewportCommand::Up: ScrollBy(0, -stepY); break;
    case TViewportCommand::Down: ScrollBy(0, stepY); break;
    case TViewportCommand::TopLeft: ScrollTo(0, 0); break;
    // No range exceeds 32767, so clamping turns this into the exact end of both ranges.
    case TViewportCommand::BottomRight: ScrollTo(32767, 32767); break;
  }
}

double FitZoom(const TPageExtent& page, int clientWidth, int clientHeight) {
  const double needX = 2.0 * page.marginX + page.width + FitSlack;
  const double needY = 2.0 * page.marginY + page.height + FitSlack;
  // Needs of 1000 x 2000 in a client of 500 x 500 give ratios 0.5 and 0.25. The larger, 0.5, fills
  // the width and leaves the height to scroll; FitPageZoom would take 0.25.
  return std::max(Ratio(ClientSide(clientWidth), needX), Ratio(ClientSide(clientHeight), needY));
}

double FitWidthZoom(const TPageExtent& page, int clientWidth) {
  return Ratio(ClientSide(clientWidth), 2.0 * page.marginX + page.width + FitSlack);
}

double FitPageZoom(const TPageExtent& page, int clientWidth, int clientHeight) {
  const double needY = 2.0 * page.marginY + page.height + FitSlack;
  return std::min(FitWidthZoom(page, clientWidth), Ratio(ClientSide(clientHeight), needY));
}

int StartClientWidth(const TViewerOptions& options) {
  constexpr double LetterWidthInches = 8.5;  // wider than A4's 8.27
  const double margins = 2.0 * MarginInFontPixels(options.BorderX, options.ResX);
  // Borders of 600 font pixels at 600 per inch need 1200 + 5100 + 20 = 6320, which at zoom 0.25 is
  // 1580 view pixels.
  return int(std::ceil((margins + LetterWidthInches * options.ResX + FitSlack) * options.Zoom));
}

TPictureLayout PictureLayout(const TDviDocument& document) {
  TViewGeometry geometry;
  // The client size affects only units, ranges and position, none of which is copied out, so 0 x 0
  // will do.
  geometry.LayOut(PageExtentOf(document), document.options.Zoom, 0, 0);
  TPictureLayout layout;
  layout.originX = geometry.OriginX();
  layout.originY = geometry.OriginY();
  layout.width = geometry.PictureWidth();
  layout.height = geometry.PictureHeight();
  return layout;
}

// NaN is caught first because std::clamp compares, and each comparison with NaN is false, which
// would let it through.
double ClampZoom(double z) { return std::isnan(z) ? MinZoom : std::clamp(z, MinZoom, MaxZoom); }

}  // namespace zerevuviv
