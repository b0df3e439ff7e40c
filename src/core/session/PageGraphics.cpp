#include "session/PageGraphics.h"

#include <cmath>

#include "render/PageRenderer.h"

namespace zerevuviv {

TDisplayItem PsLayerArea(const TDviDocument& document) {
  const TDviFile& file = document.File;
  const double marginX = document.options.ResX, marginY = document.options.ResY;  // an inch
  auto side = [](double v) { return std::int16_t(std::clamp(std::ceil(v), 1.0, 32000.0)); };
  TDisplayItem area;
  area.x = std::int16_t(-marginX);
  area.y = std::int16_t(-marginY);
  area.width = side(file.MaxWidth * file.PixelsPerUnitX + 2 * marginX);
  area.height = side(file.MaxHeight * file.PixelsPerUnitY + 2 * marginY);
  area.base = 0;
  return area;
}

TPsPageGeometry PsGeometry(const TDviDocument& document, double zoom, int originX, int originY) {
  const TItemPlacement place = PlaceItem(PsLayerArea(document), zoom, originX, originY);
  TPsPageGeometry geometry;
  geometry.width = int(place.ws);
  geometry.height = int(place.hs);
  geometry.originX = double(originX - place.xs);
  geometry.originY = double(originY - place.ys);
  geometry.zoom = zoom;
  return geometry;
}

void TPageGraphics::DocumentRead(TDviDocument& document) {
  noticedPages_.clear();
  if (!document.PostScript.anyPostScript) {
    if (graphics_) graphics_->Clear();
    return;
  }
  if (!graphics_) {
    TPsDrawerSettings settings;
    settings.readableDirs = PsReadableDirs(document);
    graphics_ = std::make_unique<TPsGraphics>(settings);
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
  if (notices.empty() || (page >= 0 && !noticedPages_.insert(page).second)) return;
  for (TMessage& notice : notices) notices_.push_back(std::move(notice));
}

void TPageGraphics::Request(TDviDocument& document, int page, const TPsPageGeometry& geometry, bool ahead) {
  if (!graphics_ || !PageDrawsPostScript(document, page)) return;
  if (graphics_->Find(page, geometry) || graphics_->Pending(page, geometry)) return;
  std::vector<TMessage> notices;
  graphics_->Request(MakePsPageJob(document, page, geometry, notices), ahead);
  Say(std::move(notices), page);
}

std::shared_ptr<const TPsLayer> TPageGraphics::DrawNow(TDviDocument& document, int page,
                                                       const TPsPageGeometry& geometry) {
  if (!graphics_ || !PageDrawsPostScript(document, page)) return nullptr;
  if (auto layer = graphics_->Find(page, geometry)) return layer;
  std::vector<TMessage> notices;
  const TPsPageJob job = MakePsPageJob(document, page, geometry, notices);
  Say(std::move(notices), page);
  return graphics_->DrawNow(job);
}

std::shared_ptr<const TPsLayer> TPageGraphics::Find(int page, const TPsPageGeometry& geometry) const {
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
  notices.swap(notices_);
  for (const TMessage& notice : notices) messenger.Warn(notice, false);
}

}  // namespace zerevuviv
