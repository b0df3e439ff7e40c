/*
 * Stands between the session's document and the PostScript drawer: it hands over the prologue
 * after a document is read, then turns pages into jobs that are queued or drawn at once. Drawn
 * layers are looked up by page and geometry together. Notices from making the prologue and the
 * jobs gather in a list until ShowNotices empties it.
 */
#include "session/PageGraphics.h"

#include <cmath>

#include "dvi/PsPageSpecials.h"
#include "render/PageRenderer.h"

namespace zerevuviv {

TPsPageGeometry PsGeometry(const TDviDocument& document, double zoom, int originX, int originY) {
  const TItemPlacement place = PlaceItem(PsLayerArea(document), zoom, originX, originY);
  TPsPageGeometry geometry;
  geometry.width = int(place.ws);
  geometry.height = int(place.hs);
  // The DVI origin measured from the picture's own corner: an originX of 40 with the picture
  // placed at 25 gives 15.
  geometry.originX = double(originX - place.xs);
  geometry.originY = double(originY - place.ys);
  geometry.zoom = zoom;
  return geometry;
}

void TPageGraphics::DocumentRead(TDviDocument& document) {
  noticedPages_.clear();
  if (!document.PostScript.anyPostScript) {
    // The drawer is kept for a later document, but must not go on holding the previous one's
    // graphics.
    if (graphics_) graphics_->Clear();
    return;
  }
  if (!graphics_) {
    TPsDrawerSettings settings;
    settings.readableDirs = PsReadableDirs(document);
    graphics_ = std::make_unique<TPsGraphics>(settings);
    // A callback set before the drawer existed was only stored, so it is passed on here.
    if (drawn_) graphics_->SetDrawnCallback(drawn_);
  }
  std::vector<TMessage> notices;
  graphics_->SetDocument(MakePsPrologue(document, notices));
  Say(std::move(notices), -1);
}

void TPageGraphics::DocumentClosed() {
  if (graphics_) graphics_->Clear();
}

void TPageGraphics::Say(std::vector<TMessage> notices, int page) {
  // Page -1 stands for the whole document and skips the check for repeats. An empty list returns
  // before the page is marked, so a later notice for that page still gets through.
  if (notices.empty() || (page >= 0 && !noticedPages_.insert(page).second)) return;
  for (TMessage& notice : notices) notices_.push_back(std::move(notice));
}

void TPageGraphics::Request(TDviDocument& document, int page, const TPsPageGeometry& geometry, bool ahead) {
  if (!graphics_ || !PageDrawsPostScript(document, page)) return;
  // A layer already drawn or queued for this geometry needs no second job; another zoom makes a
  // different geometry and so a new request.
  if (graphics_->Find(page, geometry) || graphics_->Pending(page, geometry)) return;
  std::vector<TMessage> notices;
  graphics_->Request(MakePsPageJob(document, page, geometry, notices), ahead);
  Say(std::move(notices), page);
}

std::shared_ptr<const TPsPageImages> TPageGraphics::DrawNow(TDviDocument& document, int page,
                                                       const TPsPageGeometry& geometry) {
  if (!graphics_ || !PageDrawsPostScript(document, page)) return nullptr;
  if (auto layer = graphics_->Find(page, geometry)) return layer;
  std::vector<TMessage> notices;
  const TPsPageJob job = MakePsPageJob(document, page, geometry, notices);
  Say(std::move(notices), page);
  return graphics_->DrawNow(job);
}

std::shared_ptr<const TPsPageImages> TPageGraphics::Find(int page, const TPsPageGeometry& geometry) const {
  return graphics_ ? graphics_->Find(page, geometry) : nullptr;
}

bool TPageGraphics::Pending(int page, const TPsPageGeometry& geometry) const {
  return graphics_ && graphics_->Pending(page, geometry);
}

void TPageGraphics::SetDrawnCallback(std::function<void()> drawn) {
  drawn_ = std::move(drawn);
  if (graphics_) graphics_->SetDrawnCallback(drawn_);
}

void TPageGraphics::ShowNotices(TMessenger& messenger) {
  if (graphics_)
    for (TMessage& notice : graphics_->TakeNotices()) notices_.push_back(std::move(notice));
  std::vector<TMessage> notices;
  // The list is emptied before the first box opens, so each notice is shown once and the loop runs
  // over a list that nothing else changes.
  notices.swap(notices_);
  // A box each: on the screen the user sees it, zerevuviv-render prints it.
  for (const TMessage& notice : notices)
    messenger.Platform().MessageBox(messenger.Pick(notice), messenger.Pick(WarningCaption), TBoxIcon::Information,
                                    TBoxButtons::Ok);
}

}  // namespace zerevuviv
