// The PostScript graphics of the session's document: the prologue taken
// when a document has been read, the jobs of the page shown (and of the
// next page, drawn ahead) handed to the drawing worker, the layers the
// renderer composes, and the notices of what failed.
#pragma once

#include <functional>
#include <memory>
#include <set>

#include "dvi/DisplayList.h"
#include "dvi/DviDocument.h"
#include "postscript/PsGraphics.h"
#include "postscript/PsJobs.h"

namespace zerevuviv {

// The picture of that area at `zoom` with the DVI origin at (originX,
// originY) of the view.
TPsPageGeometry PsGeometry(const TDviDocument& document, double zoom, int originX, int originY);

// A page's drawn layers for the renderer: the images of its Layer items.
class TDrawnLayer : public TPageLayers {
 public:
  TDrawnLayer() = default;
  explicit TDrawnLayer(std::shared_ptr<const TPsPageImages> layer) : layer_(std::move(layer)) {}
  const TRgbaImage* Find(std::uint32_t ref, int /*width*/, int /*height*/) override {
    if (!layer_ || ref >= layer_->layers.size()) return nullptr;
    const TRgbaImage& image = layer_->layers[ref];
    return image.width > 0 ? &image : nullptr;
  }
  bool Empty() const { return layer_ == nullptr; }

 private:
  std::shared_ptr<const TPsPageImages> layer_;
};

class TPageGraphics {
 public:
  TPageGraphics() = default;

  // After a document was read: the prologue when it draws PostScript.
  void DocumentRead(TDviDocument& document);
  void DocumentClosed();
  bool Active() const { return graphics_ != nullptr; }

  // The page interpreted last is `page`: its job, for the worker (shown
  // page first) or drawn now.
  void Request(TDviDocument& document, int page, const TPsPageGeometry& geometry, bool ahead);
  std::shared_ptr<const TPsPageImages> DrawNow(TDviDocument& document, int page, const TPsPageGeometry& geometry);
  std::shared_ptr<const TPsPageImages> Find(int page, const TPsPageGeometry& geometry) const;
  bool Pending(int page, const TPsPageGeometry& geometry) const;

  // Called on the worker's thread when a page's graphics are drawn. Only a
  // session with a callback (a window) draws ahead.
  void SetDrawnCallback(std::function<void()> drawn);
  bool DrawsAhead() const { return static_cast<bool>(drawn_); }
  // Shows what failed since the last call, one box each.
  void ShowNotices(TMessenger& messenger);

 private:
  void Say(std::vector<TMessage> notices, int page);

  std::unique_ptr<TPsGraphics> graphics_;  // made for the first document with PostScript
  std::function<void()> drawn_;
  std::vector<TMessage> notices_;
  std::set<int> noticedPages_;  // pages whose figures were named already
};

}  // namespace zerevuviv
