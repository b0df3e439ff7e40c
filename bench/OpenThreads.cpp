// Open to first page of one document with the glyphs drawn on 1, 2, 4 ...
// threads: OpenDocument, PrescanDocument, LoadFonts (the Chinese glyphs on
// the threads), ParsePageList, InterpretPage(0) and its first draw at zoom
// 0.2, in a fresh session each time, the thread counts taking turns run by
// run so that a busy moment of the machine falls on all of them alike.
// Prints one Markdown table row: the median of RUNS runs per count.
//
//   bench_OpenThreads --header THREADS...
//   bench_OpenThreads NAME DOCUMENT.dvi RUNS THREADS...    (0: all cores)
//
// The settings are the viewer's beside the build's programs, as for
// bench_InProcess.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "options/ViewerOptions.h"
#include "platform/HeadlessPlatform.h"
#include "platform/MemoryDevice.h"
#include "render/PageRenderer.h"
#include "session/DocumentSession.h"
#include "threads/ThreadCount.h"

#include "Stopwatch.h"
#include "ViewerSettings.h"

using namespace zerevuviv;

namespace {

using bench::Clock;
using bench::Median;
using bench::Milliseconds;

std::string Label(int threads) {
  return threads == 0 ? "all " + std::to_string(AvailableThreads()) : std::to_string(threads);
}

// Open to first page in a fresh session; -1 on failure.
double OpenToFirstPage(TViewerOptions& options, TPlatform& platform, const std::string& dvi, int threads) {
  TDocumentSession session(platform, options, bench::BinIdentity());
  session.Document().Settings.Threads = threads;
  const auto start = Clock::now();
  if (session.LoadDocument(dvi) != 0) return -1;
  const TPictureLayout layout = PictureLayout(session.Document());
  TMemoryDevice device(int(layout.width), int(layout.height));
  TDrawParameters parameters;
  parameters.originX = layout.originX;
  parameters.originY = layout.originY;
  parameters.rect = TViewRect{0, 0, int(layout.width), int(layout.height)};
  session.Renderer().DrawPage(session.Document(), device, parameters);
  return Milliseconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  const bool header = argc >= 2 && std::string(argv[1]) == "--header";
  for (int i = header ? 2 : 4; i < argc; ++i) counts.push_back(std::max(0, std::atoi(argv[i])));
  if (header) {
    std::printf("| document | glyph threads:");
    for (int threads : counts) std::printf(" | %s", Label(threads).c_str());
    std::printf(" |\n|---|---");
    for (std::size_t i = 0; i < counts.size(); ++i) std::printf("|---");
    std::printf("|\n");
    return 0;
  }
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s --header THREADS... | NAME DOCUMENT.dvi RUNS THREADS...\n", argv[0]);
    return 2;
  }
  const std::string name = argv[1], dvi = argv[2];
  const int runs = std::max(1, std::atoi(argv[3]));
  THeadlessPlatform platform;
  TViewerOptions options;
  if (!bench::ReadViewerSettings(options)) return 2;
  options.Zoom = 0.2;
  // Once unmeasured: makes missing PK fonts, fills the page cache.
  if (OpenToFirstPage(options, platform, dvi, 1) < 0) return 1;
  std::vector<std::vector<double>> times(counts.size());
  for (int run = 0; run < runs; ++run)
    for (std::size_t i = 0; i < counts.size(); ++i) times[i].push_back(OpenToFirstPage(options, platform, dvi, counts[i]));
  std::printf("| %s | open to first page", name.c_str());
  for (const std::vector<double>& t : times) std::printf(" | %.1f ms", Median(t));
  std::printf(" |\n");
  return 0;
}
