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

// The area of a page's PostScript layer in font pixels: the largest page of
// the postamble with an inch around it, for graphics that reach past it.
TDisplayItem PsLayerArea(const TDviDocument& document);

// The picture of that area at `zoom` with the DVI origin at (originX,
// originY) of the view.
TPsPageGeometry PsGeometry(const TDviDocument& document, double zoom, int originX, int originY);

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
  std::shared_ptr<const TPsLayer> DrawNow(TDviDocument& document, int page, const TPsPageGeometry& geometry);
  std::shared_ptr<const TPsLayer> Find(int page, const TPsPageGeometry& geometry) const;
  bool Pending(int page, const TPsPageGeometry& geometry) const;

  // Called on the worker's thread when a page's graphics are drawn.
  void SetDrawnCallback(std::function<void()> drawn);
  // Shows what failed since the last call, without asking.
  void ShowNotices(TMessenger& messenger);

 private:
  void Say(std::vector<TMessage> notices, int page);

  std::unique_ptr<TPsGraphics> graphics_;  // made for the first document with PostScript
  std::function<void()> drawn_;
  std::vector<TMessage> notices_;
  std::set<int> noticedPages_;  // pages whose figures were named already
};

}  // namespace zerevuviv
