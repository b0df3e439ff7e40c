// The session's jumps and the way back and forward through them.
#include "session/DocumentSession.h"

namespace zerevuviv {

TJumpPlace TDocumentSession::Place() const {
  if (!docOpen_ || pageIndex_ < 0) return TJumpPlace();
  return TJumpPlace{pageIndex_, geometry_.ScrollX(), geometry_.ScrollY()};
}

int TDocumentSession::ShowPlace(const TJumpPlace& place) {
  if (GoToPage(place.pageIndex) != 0) return 1;
  if (pageIndex_ != place.pageIndex) return 0;
  geometry_.ScrollTo(std::min(place.scrollX, geometry_.RangeX()), std::min(place.scrollY, geometry_.RangeY()));
  view_->GeometryChanged();
  return 0;
}

int TDocumentSession::JumpTo(const TJumpPlace& place) {
  if (!docOpen_ || !IsSelected(place.pageIndex)) return 0;
  const TJumpPlace left = Place();
  if (left == place) return 0;
  jumps_.Record(left);
  return ShowPlace(place);
}

int TDocumentSession::JumpToPage(int index) {
  if (!docOpen_ || !IsSelected(index) || index == pageIndex_) return 0;
  jumps_.Record(Place());
  return GoToPage(index);
}

int TDocumentSession::FirstPage() { return JumpToPage(NextSelectedPage(-1)); }

int TDocumentSession::LastPage() { return JumpToPage(PreviousSelectedPage(int(document_.File.PageCount))); }

// One step of Back or Forward, over places whose page is gone or left out.
int TDocumentSession::Travel(std::optional<TJumpPlace> (TJumpHistory::*step)(const TJumpPlace&)) {
  if (!docOpen_) return 0;
  TJumpPlace current = Place();
  while (const std::optional<TJumpPlace> place = (jumps_.*step)(current)) {
    if (IsSelected(place->pageIndex)) return ShowPlace(*place);
    // `current` is already kept for the way back; it is not kept twice.
    current = TJumpPlace();
  }
  return 0;
}

int TDocumentSession::GoBack() { return Travel(&TJumpHistory::Back); }

int TDocumentSession::GoForward() { return Travel(&TJumpHistory::Forward); }

}  // namespace zerevuviv
