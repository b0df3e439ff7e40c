// The page view remembers where each document was left, per user, and shows
// it there when it is opened again without pages chosen on the command line.
#include "view/PageView.h"

namespace zerevuviv {

void TPageView::RememberPlace() {
  const auto& name = session_.DocumentName();
  if (!session_.DocOpen() || !name || session_.PageIndex() < 0) return;
  const TViewGeometry& g = session_.Geometry();
  places_.Remember(*name, TRememberedPlace{session_.PageIndex(), session_.Zoom(), g.ScrollX(), g.ScrollY()});
}

void TPageView::RestorePlace() {
  const auto& name = session_.DocumentName();
  if (!restoresPlaces_ || !session_.DocOpen() || !name) return;
  const std::optional<TRememberedPlace> place = places_.Find(*name);
  if (!place || !session_.IsSelected(place->pageIndex)) return;
  if (session_.FitMode() == TFitMode::Fixed) session_.SetZoom(place->zoom);
  session_.GoToPage(place->pageIndex);
  session_.ScrollTo(place->scrollX, place->scrollY);
}

}  // namespace zerevuviv
