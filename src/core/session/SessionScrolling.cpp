// The session's fit modes, the wheel, the zoom about a point and the hand's
// drag: how window gestures move the view, in scroll units of the geometry.
#include <algorithm>
#include <cmath>

#include "session/DocumentSession.h"
#include "session/PageNavigation.h"

namespace zerevuviv {

namespace {

constexpr int NotchAngle = 120;      // eighths of a degree: one notch of a wheel
constexpr int ClientPartPerNotch = 8;  // a notch scrolls this part of the client height

// The whole scroll units a turn of `angle` makes, with what the turns before
// left over in `pixels`: a notch is an eighth of the client side, at least a unit.
int WheelUnits(int& pixels, int angle, int client, int unit) {
  unit = std::max(1, unit);
  const int notch = std::max(unit, client / ClientPartPerNotch);
  pixels += int(-std::int64_t(angle) * notch / NotchAngle);
  const int units = pixels / unit;
  pixels -= units * unit;
  return units;
}

}  // namespace

void TDocumentSession::ChooseZoom(double z) {
  fitMode_ = TFitMode::Fixed;
  SetZoom(z);
}

void TDocumentSession::SetFitMode(TFitMode mode) {
  fitMode_ = mode;
  ApplyFitMode();
}

// Printing borrows the zoom; the fit comes back with the screen's next resize.
void TDocumentSession::ApplyFitMode() {
  if (fitMode_ == TFitMode::Fixed || !docOpen_ || printMode_ != TPrintMode::Screen) return;
  const TPageExtent page = PageExtentOf(document_);
  const int width = geometry_.ClientWidth(), height = geometry_.ClientHeight();
  const double z = fitMode_ == TFitMode::Width ? FitWidthZoom(page, width) : FitPageZoom(page, width, height);
  if (z > 0) SetZoom(z);
}

void TDocumentSession::ZoomAbout(double z, int clientX, int clientY) {
  if (!docOpen_) return;
  const double before = options_.Zoom;
  // The point under the pointer, from the page's origin, in view pixels.
  const double pointX = double(geometry_.ScrollPixelsX() + clientX - geometry_.OriginX());
  const double pointY = double(geometry_.ScrollPixelsY() + clientY - geometry_.OriginY());
  ChooseZoom(z);
  if (options_.Zoom == before) return;
  const double ratio = options_.Zoom / before;
  ScrollToPixels(std::llround(geometry_.OriginX() + pointX * ratio - clientX),
                 std::llround(geometry_.OriginY() + pointY * ratio - clientY));
}

void TDocumentSession::WheelZoom(int angle, int clientX, int clientY) {
  if (angle == 0) return;
  ZoomAbout(options_.Zoom * std::pow(ZoomStep, double(angle) / NotchAngle), clientX, clientY);
}

void TDocumentSession::ScrollToPixels(std::int64_t x, std::int64_t y) {
  if (!docOpen_) return;
  const auto units = [](std::int64_t pixels, int unit) {
    return std::int64_t(std::llround(double(pixels) / std::max(1, unit)));
  };
  geometry_.ScrollTo(units(x, geometry_.UnitX()), units(y, geometry_.UnitY()));
  view_->GeometryChanged();
}

void TDocumentSession::Wheel(int angle) {
  if (!docOpen_ || !pageReady_) return;
  const int units = WheelUnits(wheelPixels_.y, angle, geometry_.ClientHeight(), geometry_.UnitY());
  if (units == 0) return;
  if (TurnPageAtEdge(units)) {
    wheelPixels_.y = 0;
    return;
  }
  geometry_.ScrollBy(0, units);
  view_->GeometryChanged();
}

void TDocumentSession::WheelSideways(int angle) {
  if (!docOpen_ || !pageReady_) return;
  const int units = WheelUnits(wheelPixels_.x, angle, geometry_.ClientWidth(), geometry_.UnitX());
  if (units == 0) return;
  geometry_.ScrollBy(units, 0);
  view_->GeometryChanged();
}

// A turn beyond the page's bottom (top) edge: the next page at its top (the
// previous one at its bottom). False when the view is not at that edge or
// no page lies beyond it.
bool TDocumentSession::TurnPageAtEdge(int unitsDown) {
  if (unitsDown > 0 && geometry_.ScrollY() >= geometry_.RangeY()) {
    const int next = NextSelectedPage(pageIndex_);
    if (next < 0) return false;
    GoToPage(next);
    return true;
  }
  if (unitsDown < 0 && geometry_.ScrollY() <= 0) {
    const int previous = PreviousSelectedPage(pageIndex_);
    if (previous < 0) return false;
    if (GoToPage(previous) == 0 && pageIndex_ == previous) {
      geometry_.ScrollTo(0, geometry_.RangeY());
      view_->GeometryChanged();
    }
    return true;
  }
  return false;
}

std::string TDocumentSession::PageStatus() const {
  if (!docOpen_) return std::string();
  return PageOfPagesText(document_, pageIndex_, messenger_.Chinese());
}

std::string TDocumentSession::ZoomStatus() const { return docOpen_ ? ZoomPercentText(options_.Zoom) : std::string(); }

}  // namespace zerevuviv
