/*
 * A worker thread takes page jobs from a queue, draws them with the one drawer and keeps the
 * layers by page and geometry, where paints look them up. drawing_ is held while the drawer is
 * used, mutex_ guards the queue, the kept layers and the notices; where both are needed, drawing_
 * is taken first, or two threads could block each other. A generation number, raised with the
 * document, lets the worker drop a job taken for the one before.
 */
#include "postscript/PsGraphics.h"

#include <algorithm>

namespace zerevuviv {

namespace {

// Kept layers: at most this many bytes (the newest stays, however large).
constexpr std::size_t KeptBytes = std::size_t(256) << 20;

}  // namespace

TPsGraphics::TPsGraphics(TPsDrawerSettings settings) : drawer_(std::move(settings)) {
  worker_ = std::thread([this] { Work(); });
}

TPsGraphics::~TPsGraphics() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // stopping_ is tested between jobs, so this waits for a drawing under way; jobs still queued are
  // not drawn.
  worker_.join();
}

void TPsGraphics::SetDocument(TPsPrologueSource prologue) {
  // Waits until the drawer is idle: SetPrologue ends the process that Draw may be reading from.
  std::lock_guard<std::mutex> drawing(drawing_);
  std::lock_guard<std::mutex> lock(mutex_);
  ++generation_;
  drawingNow_ = false;
  queue_.clear();
  kept_.clear();
  noticedPages_.clear();
  drawer_.SetPrologue(std::move(prologue));
}

void TPsGraphics::Clear() { SetDocument(TPsPrologueSource()); }

// The caller holds mutex_. The shared pointer keeps a layer alive for its user even after Keep has
// dropped it from kept_.
std::shared_ptr<const TPsPageImages> TPsGraphics::FindLocked(int page, const TPsPageGeometry& geometry) const {
  for (const TKept& kept : kept_)
    if (kept.page == page && kept.geometry == geometry) return kept.layer;
  return nullptr;
}

std::shared_ptr<const TPsPageImages> TPsGraphics::Find(int page, const TPsPageGeometry& geometry) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindLocked(page, geometry);
}

bool TPsGraphics::Pending(int page, const TPsPageGeometry& geometry) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (drawingNow_ && drawingPage_ == page && drawingGeometry_ == geometry) return true;
  return std::any_of(queue_.begin(), queue_.end(),
                     [&](const TPsPageJob& job) { return job.page == page && job.geometry == geometry; });
}

void TPsGraphics::Request(TPsPageJob job, bool ahead) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (FindLocked(job.page, job.geometry)) return;
    auto queued = std::find_if(queue_.begin(), queue_.end(), [&](const TPsPageJob& q) {
      return q.page == job.page && q.geometry == job.geometry;
    });
    if (queued != queue_.end()) {
      if (ahead) return;
      // Taken out to be put back at the front, since the page is no longer merely drawn ahead.
      queue_.erase(queued);
    }
    // Jobs of other geometries waiting to be drawn ahead are out of date.
    if (!ahead) queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const TPsPageJob& q) {
                               return !(q.geometry == job.geometry);
                             }),
                             queue_.end());
    if (ahead)
      queue_.push_back(std::move(job));
    else
      queue_.push_front(std::move(job));
  }
  wake_.notify_all();
}

std::shared_ptr<const TPsPageImages> TPsGraphics::DrawNow(const TPsPageJob& job) {
  // Tried before drawing_ is locked, so that a kept layer is returned without waiting for the
  // worker.
  if (auto layer = Find(job.page, job.geometry)) return layer;
  std::lock_guard<std::mutex> drawing(drawing_);
  TPsDrawing drawn = drawer_.Draw(job);
  std::lock_guard<std::mutex> lock(mutex_);
  Keep(job.page, job.geometry, drawn, job.count0);
  return FindLocked(job.page, job.geometry);
}

void TPsGraphics::SetDrawnCallback(std::function<void()> drawn) {
  std::lock_guard<std::mutex> lock(mutex_);
  drawn_ = std::move(drawn);
}

std::vector<TMessage> TPsGraphics::TakeNotices() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<TMessage> notices;
  notices.swap(notices_);
  return notices;
}

// Under mutex_. A page that could not be drawn keeps an empty layer, so that
// it is not tried again at this geometry.
void TPsGraphics::Keep(int page, const TPsPageGeometry& geometry, TPsDrawing& drawing, long /*count0*/) {
  if (std::find(noticedPages_.begin(), noticedPages_.end(), page) == noticedPages_.end()) {
    // Only a page with notices is marked: a first drawing without failure does not silence a later
    // one at another zoom.
    if (!drawing.notices.empty()) noticedPages_.push_back(page);
    for (TMessage& notice : drawing.notices) notices_.push_back(std::move(notice));
  }
  auto images = std::make_shared<TPsPageImages>();
  images->layers = std::move(drawing.layers);
  kept_.push_back(TKept{page, geometry, std::move(images)});
  std::size_t bytes = 0;
  for (const TKept& kept : kept_) bytes += kept.layer->Bytes();
  // The oldest drawn go first. With layers of 100, 100 and 100 MiB the sum of 300 passes 256, the
  // first is dropped and 200 stay.
  while (kept_.size() > 1 && bytes > KeptBytes) {
    bytes -= kept_.front().layer->Bytes();
    kept_.erase(kept_.begin());
  }
}

void TPsGraphics::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    TPsPageJob job = std::move(queue_.front());
    queue_.pop_front();
    const std::uint64_t generation = generation_;
    lock.unlock();
    std::function<void()> drawn;
    {
      std::lock_guard<std::mutex> drawing(drawing_);
      lock.lock();
      // While this thread waited for drawing_, the document may have changed or DrawNow may have
      // kept the same page.
      const bool current = generation == generation_ && !FindLocked(job.page, job.geometry);
      drawingNow_ = current;
      drawingPage_ = job.page;
      drawingGeometry_ = job.geometry;
      lock.unlock();
      if (current) {
        TPsDrawing result = drawer_.Draw(job);
        lock.lock();
        drawingNow_ = false;
        if (generation == generation_) {
          Keep(job.page, job.geometry, result, job.count0);
          drawn = drawn_;
        }
        lock.unlock();
      }
    }
    // Called with both mutexes released, so that the callback can use this object without blocking
    // itself.
    if (drawn) drawn();
    lock.lock();
  }
}

}  // namespace zerevuviv
