// What the page view waits for, measured inside the process on one document:
//   open to first page  the session's LoadDocument (opening, prescan, fonts,
//                       page selection, the first page read) and the first
//                       draw of that page at zoom 0.2 (its glyphs scaled)
//   page turn           GoToPage and drawing the next page, glyphs
//                       already scaled (each page's median over RUNS turns;
//                       the median and the worst page of those; also the
//                       median first visit, when the draw scales them)
//   zoom change         SetZoom (the scaled glyphs freed), then the draw at
//                       zoom 0.25 that scales them again
//   reload              the session's Reload of the unchanged file: glyphs
//                       set aside, LoadDocument, the set-aside ones released;
//                       with the outline font files of a copy of FontDir
//                       renamed away meanwhile, so that any outline font
//                       opened fails, and the page drawn afterwards compared
//                       with the one drawn before
// Prints one Markdown table row; --header prints the table's head.
//
//   bench_InProcess --header
//   bench_InProcess NAME DOCUMENT.dvi [RUNS]
//
// The settings are the viewer's beside the build's programs (ZEREVUVIVOPTS,
// CCPKPATH, CCHZPATH ...); missing PK fonts are made by makepk.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchDocument.h"
#include "options/OptionParser.h"
#include "platform/FileAccess.h"
#include "platform/HeadlessPlatform.h"
#include "platform/MemoryDevice.h"
#include "render/PageRenderer.h"
#include "session/DocumentSession.h"
#include "session/ViewGeometry.h"

#include "Stopwatch.h"
#include "ViewerSettings.h"

using namespace zerevuviv;
namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::Median;
using bench::Milliseconds;

// The page view of one document: its picture at the current Zoom and the
// renderer that paints it.
class TView {
 public:
  explicit TView(TDviDocument& document) : document_(document) {}

  // A new image when the picture's size changed (the viewer's window does
  // not change with the page, so this is kept out of the timings).
  void Fit() {
    const TPictureLayout layout = PictureLayout(document_);
    if (!device_ || device_->Width() != layout.width || device_->Height() != layout.height)
      device_ = std::make_unique<TMemoryDevice>(int(layout.width), int(layout.height));
  }
  // The whole picture of the interpreted page.
  void Draw() {
    Fit();
    const TPictureLayout layout = PictureLayout(document_);
    TDrawParameters parameters;
    parameters.originX = layout.originX;
    parameters.originY = layout.originY;
    parameters.rect = TViewRect{0, 0, int(layout.width), int(layout.height)};
    renderer_.DrawPage(document_, *device_, parameters);
  }
  const std::vector<std::uint8_t>& Pixels() const { return device_->Pixels(); }

 private:
  TDviDocument& document_;
  TPageRenderer renderer_;
  std::unique_ptr<TMemoryDevice> device_;
};

// Open to first page in a fresh session; -1 on failure.
double OpenToFirstPage(TViewerOptions& options, TPlatform& platform, const std::string& identity,
                       const std::string& dvi) {
  TDocumentSession session(platform, options, identity);
  TView view(session.Document());
  const auto start = Clock::now();
  if (session.LoadDocument(dvi) != 0) return -1;
  view.Draw();
  return Milliseconds(start);
}

// Renames every outline font file of `dir` (all but ccfonts.def) to
// name.away, or back; the number renamed.
int RenameOutlineFonts(const fs::path& dir, bool away) {
  int renamed = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const bool isAway = entry.path().extension() == ".away";
    if (name == "ccfonts.def" || isAway == away) continue;
    fs::path target = entry.path();
    if (away) target += ".away";
    else target.replace_extension();
    fs::rename(entry.path(), target);
    ++renamed;
  }
  return renamed;
}

struct TResults {
  int pages = 0;
  double openToFirstPage = -1;
  double pageTurn = -1, pageTurnWorst = -1, pageTurnFirstVisit = -1;
  int pageTurnWorstPage = -1;  // page index
  double zoomChange = -1;
  double reload = -1;
  std::size_t pkFilesOnReload = 0;
  int outlineFontsAway = 0;
  bool reloadSameImage = false;
};

// Page turns, zoom change and reload in one document opened as the viewer
// opens it; false on a failure (already reported).
bool MeasureViewing(TViewerOptions& options, TPlatform& platform, const std::string& identity,
                    const std::string& dvi, const fs::path& fontCopy, int runs, TResults& results) {
  TDocumentSession session(platform, options, identity);
  const TDviDocument& document = session.Document();
  TView view(session.Document());
  if (session.LoadDocument(dvi) != 0) return false;
  results.pages = document.File.PageCount;
  // A first visit scales the page's glyphs; each later pass turns every
  // page again, and a page's turn is its median over those passes, so that
  // the worst page is a slow page and not a moment the machine was busy.
  std::vector<double> firstVisit;
  std::vector<std::vector<double>> turnsOfPage(std::size_t(document.File.PageCount));
  for (int pass = 0; pass <= std::max(runs, 1); ++pass) {
    for (int page = 0; page < document.File.PageCount; ++page) {
      const auto start = Clock::now();
      if (session.GoToPage(page) != 0) return false;
      view.Draw();
      if (page == 0) continue;
      (pass == 0 ? firstVisit : turnsOfPage[std::size_t(page)]).push_back(Milliseconds(start));
    }
  }
  std::vector<double> turns;
  for (int page = 1; page < document.File.PageCount; ++page) {
    turns.push_back(Median(turnsOfPage[std::size_t(page)]));
    if (turns.back() > results.pageTurnWorst) {
      results.pageTurnWorst = turns.back();
      results.pageTurnWorstPage = page;
    }
  }
  results.pageTurnFirstVisit = Median(firstVisit);
  results.pageTurn = Median(turns);

  // Page 1 (or the only page) at zoom 0.25, then back at 0.2 for the reload.
  const int page = document.File.PageCount > 1 ? 1 : 0;
  if (session.GoToPage(page) != 0) return false;
  std::vector<double> zoomChanges;
  for (int run = 0; run < runs; ++run) {
    for (const double zoom : {0.25, 0.2}) {
      session.SetZoom(zoom);
      view.Fit();
      const auto start = Clock::now();
      view.Draw();
      if (zoom == 0.25) zoomChanges.push_back(Milliseconds(start));
    }
  }
  results.zoomChange = Median(zoomChanges);

  view.Draw();
  const std::vector<std::uint8_t> before = view.Pixels();
  std::vector<double> reloads;
  results.reloadSameImage = true;
  for (int run = 0; run < runs; ++run) {
    results.outlineFontsAway = RenameOutlineFonts(fontCopy, true);
    const auto start = Clock::now();
    const bool loaded = session.Reload() == TReloadResult::Reloaded;
    reloads.push_back(Milliseconds(start));
    RenameOutlineFonts(fontCopy, false);
    if (!loaded || session.PageIndex() != page) return false;
    results.pkFilesOnReload = std::max<std::size_t>(
        results.pkFilesOnReload,
        std::count_if(document.Fonts.PkPaths.begin(), document.Fonts.PkPaths.end(), [](const std::string& p) { return !p.empty(); }));
    view.Draw();
    results.reloadSameImage = results.reloadSameImage && view.Pixels() == before;
  }
  results.reload = Median(reloads);
  return true;
}

void PrintHeader() {
  std::printf("| document | pages | open to first page | page turn: median, worst page (first visit) | zoom change "
              "0.2 to 0.25 | reload | PK files opened on reload | outline files renamed away, page same |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--header") {
    PrintHeader();
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s --header | NAME DOCUMENT.dvi [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string name = argv[1], dvi = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  THeadlessPlatform platform;
  TViewerOptions options;
  if (!bench::ReadViewerSettings(options)) return 2;
  const std::string identity = bench::BinIdentity();
  options.Zoom = 0.2;
  // A copy of the Chinese fonts whose outline files the reload renames away.
  TScratchDir scratch;
  const fs::path fontCopy = scratch.File("HZFONTS");
  fs::create_directories(fontCopy);
  if (fs::is_directory(options.FontDir))
    for (const auto& entry : fs::directory_iterator(options.FontDir))
      fs::copy_file(entry.path(), fontCopy / entry.path().filename());
  options.FontDir = fontCopy.string() + "/";

  // Once unmeasured: makes missing PK fonts, fills the page cache.
  if (OpenToFirstPage(options, platform, identity, dvi) < 0) return 1;
  std::vector<double> opens;
  for (int run = 0; run < runs; ++run) opens.push_back(OpenToFirstPage(options, platform, identity, dvi));
  TResults results;
  results.openToFirstPage = Median(opens);
  if (!MeasureViewing(options, platform, identity, dvi, fontCopy, runs, results)) return 1;

  std::printf("| %s | %d | %.1f ms | %.2f ms, %.2f ms on page %d (%.2f ms) | %.1f ms | %.2f ms | %zu | %d, %s |\n",
              name.c_str(), results.pages, results.openToFirstPage, results.pageTurn, results.pageTurnWorst,
              results.pageTurnWorstPage + 1, results.pageTurnFirstVisit, results.zoomChange, results.reload, results.pkFilesOnReload,
              results.outlineFontsAway, results.reloadSameImage ? "yes" : "NO");
  return 0;
}
