// The PostScript graphics of a document's pages, drawn off the caller's
// thread by one worker with a Ghostscript process that stays running, and
// kept per page and geometry (zoom, margins) for the next paints. The
// caller asks for the page it shows (first in line) and the page after it
// (drawn ahead); a paint takes what is drawn and never waits. DrawNow is the
// same drawing on the caller's thread, for printing and zerevuviv-render.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "messages/Message.h"
#include "postscript/PsLayer.h"
#include "postscript/PsPageDrawer.h"
#include "postscript/PsProgram.h"

namespace zerevuviv {

class TPsGraphics {
 public:
  explicit TPsGraphics(TPsDrawerSettings settings = TPsDrawerSettings());
  ~TPsGraphics();
  TPsGraphics(const TPsGraphics&) = delete;
  TPsGraphics& operator=(const TPsGraphics&) = delete;

  // A new document (or a new version of it): the kept graphics and the
  // queue go, the next drawing starts a process with this prologue.
  void SetDocument(TPsPrologueSource prologue);
  // No document: the process ends.
  void Clear();

  // The layer of page `page` at `geometry` when it is drawn; null otherwise.
  std::shared_ptr<const TPsPageImages> Find(int page, const TPsPageGeometry& geometry) const;
  // Queues the job unless it is drawn or queued; a job that is not `ahead`
  // goes before every job drawn ahead.
  void Request(TPsPageJob job, bool ahead);
  bool Pending(int page, const TPsPageGeometry& geometry) const;
  // Draws the job on this thread (waiting for the worker's drawing to end),
  // unless it is kept already.
  std::shared_ptr<const TPsPageImages> DrawNow(const TPsPageJob& job);

  // Called on the worker's thread when a layer has been drawn (the window
  // repaints from its own thread).
  void SetDrawnCallback(std::function<void()> drawn);
  // What went wrong since the last call, each page's notices said once per document.
  std::vector<TMessage> TakeNotices();

 private:
  struct TKept {
    int page;
    TPsPageGeometry geometry;
    std::shared_ptr<const TPsPageImages> layer;
  };
  void Work();
  void Keep(int page, const TPsPageGeometry& geometry, TPsDrawing& drawing, long count0);
  std::shared_ptr<const TPsPageImages> FindLocked(int page, const TPsPageGeometry& geometry) const;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<TPsPageJob> queue_;
  std::vector<TKept> kept_;           // the most recent last
  std::vector<TMessage> notices_;
  std::vector<int> noticedPages_;
  std::function<void()> drawn_;
  std::mutex drawing_;                // held while the drawer draws
  TPsPageDrawer drawer_;
  std::uint64_t generation_ = 0;      // changes with the document
  bool drawingNow_ = false;           // the worker draws this page and geometry:
  int drawingPage_ = -1;
  TPsPageGeometry drawingGeometry_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace zerevuviv
