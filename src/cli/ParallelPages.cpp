#include "ParallelPages.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/DocumentError.h"
#include "platform/PngImage.h"

namespace zerevuviv {

namespace {

const int PagesAheadPerThread = 2;  // pages read ahead of the one written next, per thread

// The page images being drawn and encoded share one budget: a quarter of the
// machine's memory, from 256 MB to 1 GB. A page holds its image (a byte a
// pixel) and, while it is encoded, its packed rows (at most as much again):
// when the budget holds fewer such pages than there are threads, fewer
// pages are drawn at once (always at least one).
int ThreadsForImages(const TPictureLayout& layout, int threads) {
  const double pageBytes = 2.0 * double(std::max<std::int64_t>(layout.width, 1)) * double(std::max<std::int64_t>(layout.height, 1));
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  const double machine = pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 0;
  const double budget = std::clamp(machine / 4, 256.0 * (1 << 20), 1024.0 * (1 << 20));
  return int(std::clamp<double>(std::floor(budget / pageBytes), 1, std::max(threads, 1)));
}

// One page between its reading and its file. A job whose file is written
// serves a later page: its display list is copied into without allocating.
struct TPageJob {
  explicit TPageJob(TBoxAnswer answer) : log(answer) {}
  void Reset(TBoxAnswer answer) {
    log = TMessageLog(answer);
    png.clear();
    writeError.clear();
    graphics = TDrawnLayer();
    failed = drawn = false;
  }
  TDisplayList items;
  std::vector<char> pictureNames;
  TDrawnLayer graphics;       // the page's PostScript, drawn by the reading thread
  TMessageLog log;            // what was said about the page, shown just before it is written
  std::vector<std::uint8_t> png;
  std::string writeError;     // why it could not be encoded
  bool failed = false;        // it could not be read or drawn (said in the log)
  bool drawn = false;         // done by its thread (or never to be drawn)
};

class TParallelPages {
 public:
  TParallelPages(TDocumentSession& session, const TMessageRoute& route, const std::vector<TPageOutput>& pages,
                 const TImageRequest& request)
      : session_(session), route_(route), pages_(pages), request_(request), layout_(PictureLayout(session.Document())) {}

  ~TParallelPages() {
    StopThreads();
    session_.Document().BeforeClose = nullptr;
  }

  int Run(int threads);

 private:
  void StartThreads(int threads);
  void StopThreads();
  void Work();
  // Draws into `image` when it fits (the thread's image of its last page).
  void Draw(TPageJob& job, TPageRenderer& renderer, std::unique_ptr<TMemoryDevice>& image);
  void Read(std::size_t position);
  bool DrawOneHere();
  void AwaitDrawn(std::size_t position);
  void AwaitAllQueued();
  int Write(std::size_t position);

  TDocumentSession& session_;
  const TMessageRoute& route_;
  const std::vector<TPageOutput>& pages_;
  const TImageRequest& request_;
  const TPictureLayout layout_;  // the same for every page
  std::vector<std::unique_ptr<TPageJob>> jobs_;
  std::vector<std::unique_ptr<TPageJob>> spare_;  // written, for later pages (calling thread only)
  std::vector<std::thread> threads_;
  TPageRenderer ownRenderer_;  // the calling thread's, when no thread could be started
  std::unique_ptr<TMemoryDevice> ownImage_;

  // Guarded by mutex_: pages handed to the threads, the next one a thread takes.
  std::mutex mutex_;
  std::condition_variable pageQueued_;  // the threads wait here
  std::condition_variable pageDrawn_;   // the calling thread waits here
  std::size_t queued_ = 0, taken_ = 0;
  bool ending_ = false;
};

int TParallelPages::Run(int threads) {
  jobs_.resize(pages_.size());
  // A page that cannot be read closes the document: the pages handed out
  // before it are drawn first, and written as a page-by-page run writes them.
  session_.Document().BeforeClose = [this] { AwaitAllQueued(); };
  StartThreads(ThreadsForImages(layout_, threads));
  const std::size_t ahead = std::size_t(PagesAheadPerThread) * std::max<std::size_t>(threads_.size(), 1);
  std::size_t read = 0;
  bool readFailed = false;
  for (std::size_t written = 0; written < pages_.size(); ++written) {
    while (!readFailed && read < pages_.size() && read < written + ahead) {
      Read(read);
      readFailed = jobs_[read++]->failed;
    }
    AwaitDrawn(written);
    if (Write(written) != 0) return 1;
  }
  return 0;
}

void TParallelPages::StartThreads(int threads) {
  for (int i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

void TParallelPages::StopThreads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  pageQueued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

// A thread's life: the next page handed out, until the run ends.
void TParallelPages::Work() {
  TPageRenderer renderer;
  std::unique_ptr<TMemoryDevice> image;
  for (;;) {
    TPageJob* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      pageQueued_.wait(lock, [&] { return ending_ || taken_ < queued_; });
      if (ending_) return;
      job = jobs_[taken_++].get();
    }
    Draw(*job, renderer, image);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->drawn = true;
    }
    pageDrawn_.notify_one();
  }
}

void TParallelPages::Draw(TPageJob& job, TPageRenderer& renderer, std::unique_ptr<TMemoryDevice>& image) {
  TMessenger messenger(job.log, session_.Options());
  TImageRequest request = request_;
  request.page = TPageSource{&job.items, &job.pictureNames, &messenger};
  request.page.layers = &job.graphics;
  try {
    image = RenderPageToImage(session_.Document(), renderer, layout_, request, std::move(image));
    if (image && !EncodePng(*image, job.png, job.writeError)) job.png.clear();
  } catch (const std::bad_alloc&) {
    image.reset();
    job.png.clear();
    messenger.ShowError(MemoryError);
  }
  if (!image) job.failed = true;
}

// On the calling thread: interprets the page with its messages kept in its
// log, and hands a copy of its display list to the threads.
void TParallelPages::Read(std::size_t position) {
  if (spare_.empty()) {
    jobs_[position] = std::make_unique<TPageJob>(route_.answer);
  } else {
    jobs_[position] = std::move(spare_.back());
    spare_.pop_back();
    jobs_[position]->Reset(route_.answer);
  }
  TPageJob& job = *jobs_[position];
  const TPageOutput& page = pages_[position];
  route_.relay.SetTarget(job.log);
  const long count0 = long(session_.Document().File.Pages[std::size_t(page.index)].count0);
  session_.Messenger().ShowProgress(FormatPair("绘制第%ld页", "Rendering page %ld", count0));
  const int failed = session_.GoToPage(page.index);
  route_.relay.SetTarget(route_.platform);
  if (failed != 0) {
    job.failed = true;
    job.drawn = true;  // never handed out
    return;
  }
  try {
    job.items = session_.Document().Page.DisplayList;
    job.pictureNames = session_.Document().Page.PictureNames;
    route_.relay.SetTarget(job.log);
    job.graphics = session_.GraphicsNow(page.index, layout_);
    route_.relay.SetTarget(route_.platform);
  } catch (const std::bad_alloc&) {
    TMessenger(job.log, session_.Options()).ShowError(MemoryError);
    job.failed = true;
    job.drawn = true;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++queued_;
  }
  pageQueued_.notify_one();
}

// Without threads of its own (the system gave none) the calling thread
// draws, and is then the only one that touches the jobs.
bool TParallelPages::DrawOneHere() {
  if (taken_ >= queued_) return false;
  TPageJob& job = *jobs_[taken_++];
  Draw(job, ownRenderer_, ownImage_);
  job.drawn = true;
  return true;
}

void TParallelPages::AwaitDrawn(std::size_t position) {
  TPageJob& job = *jobs_[position];
  if (threads_.empty()) {
    while (!job.drawn && DrawOneHere()) {
    }
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  pageDrawn_.wait(lock, [&] { return job.drawn; });
}

void TParallelPages::AwaitAllQueued() {
  if (threads_.empty()) {
    while (DrawOneHere()) {
    }
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  pageDrawn_.wait(lock, [&] {
    for (std::size_t i = 0; i < queued_; ++i)
      if (jobs_[i] && !jobs_[i]->drawn) return false;  // written pages are gone
    return true;
  });
}

// Shows what was said about the page, then writes its file; 1 when the page
// failed or its file cannot be written (said).
int TParallelPages::Write(std::size_t position) {
  std::unique_ptr<TPageJob> job = std::move(jobs_[position]);
  job->log.Replay(route_.platform);
  if (job->failed) return 1;
  const std::string& name = pages_[position].fileName;
  std::string error = job->writeError;
  if (error.empty() && WriteEncodedPng(job->png, name, error)) {
    spare_.push_back(std::move(job));
    return 0;
  }
  session_.Messenger().ShowError(
      FormatPair("写文件\"%s\"失败: %s", "Cannot write \"%s\": %s", name.c_str(), error.c_str()));
  return 1;
}

}  // namespace

int RenderPagesInParallel(TDocumentSession& session, const TMessageRoute& route, const std::vector<TPageOutput>& pages,
                          const TImageRequest& request, int threads) {
  try {
    TParallelPages run(session, route, pages, request);
    return run.Run(threads);
  } catch (const std::bad_alloc&) {
    // The threads have ended; pages not yet written are dropped with what was said about them.
    route.relay.SetTarget(route.platform);
    session.Messenger().ShowError(MemoryError);
    return 1;
  }
}

}  // namespace zerevuviv
