// The session's zoom and layout: the zoom asked for, the window's size, the
// page laid out in the view, and the viewport commands.
#include "platform/ReentryGuard.h"
#include "render/PageRenderer.h"
#include "session/DocumentSession.h"

namespace zerevuviv {

void TDocumentSession::SetZoom(double z) {
  if (!docOpen_) return;
  if (z == 0) z = FitZoom(PageExtentOf(document_), geometry_.ClientWidth(), geometry_.ClientHeight());
  z = ClampZoom(z);
  if (z == options_.Zoom) return;
  FreeScaledGlyphs(document_);
  options_.Zoom = z;
  UpdateLayout();
  view_->Invalidate(true);
}

void TDocumentSession::Resize(int clientWidth, int clientHeight) {
  // A new window size keeps the scroll position, clamped to the new ranges.
  geometry_.SetClientSize(clientWidth, clientHeight);
  ApplyFitMode();
  UpdateLayout();
}

void TDocumentSession::UpdateLayout() {
  if (layingOut_) return;
  TReentryGuard guard(layingOut_);
  const bool ready = pageReady_;
  pageReady_ = false;
  if (docOpen_) {
    geometry_.LayOut(PageExtentOf(document_), options_.Zoom, geometry_.ClientWidth(), geometry_.ClientHeight());
  } else {
    geometry_.Reset(geometry_.ClientWidth(), geometry_.ClientHeight());
  }
  view_->GeometryChanged();
  view_->Invalidate(false);
  pageReady_ = ready;
}

void TDocumentSession::Viewport(TViewportCommand command) {
  if (!docOpen_) return;
  geometry_.Apply(command);
  view_->GeometryChanged();
}

void TDocumentSession::ScrollTo(std::int64_t x, std::int64_t y) {
  geometry_.ScrollTo(x, y);
  view_->GeometryChanged();
}

}  // namespace zerevuviv
