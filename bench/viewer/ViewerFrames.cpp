// Key press to painted frame in the real viewer: a page turn, a zoom step
// and a reload of a document whose file was written again, each timed from
// the key event (or the focus event of the reload) reaching the window to
// the frame being on the X server.
//
//   DISPLAY=:N bench_ViewerFrames BOOK.dvi [TURNS] [WIDTH HEIGHT]
//
// Runs on the X server of DISPLAY (Xvfb in bench/viewer-frames). The PK
// fonts must exist (CCPKPATH or the default tree); the book is copied to a
// scratch file that the reload rewrites.
#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../Stopwatch.h"
#include "frame/MainWindow.h"
#include "options/OptionParser.h"
#include "platform/FileAccess.h"
#include "view/PageView.h"

using namespace zerevuviv;
using namespace zerevuviv::bench;

namespace {

// Lets the window paint what the last event asked for, then makes a round
// trip to the X server: it has then drawn every image the paint sent.
void WaitForFrame(TMainWindow& window, bool& painted) {
  while (!painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
  QApplication::processEvents();
  window.screen()->grabWindow(window.winId(), 0, 0, 1, 1);
}

struct TTimes {
  std::vector<double> ms;
  void Print(const char* what) const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double p95 = sorted.empty() ? -1 : sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    std::printf("%-28s %4zu runs  median %6.2f ms  95%% %6.2f ms  max %6.2f ms\n", what, ms.size(), Median(ms), p95,
                sorted.empty() ? -1 : sorted.back());
  }
};

// Times `action` from its start to the frame it causes.
template <class Action>
double TimeToFrame(TMainWindow& window, bool& painted, Action action) {
  painted = false;
  const Clock::time_point start = Clock::now();
  action();
  WaitForFrame(window, painted);
  return Milliseconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_ViewerFrames BOOK.dvi [TURNS] [WIDTH HEIGHT]\n");
    return 2;
  }
  QApplication application(argc, argv);
  const int turns = argc > 2 ? std::atoi(argv[2]) : 100;
  const int width = argc > 4 ? std::atoi(argv[3]) : 1000, height = argc > 4 ? std::atoi(argv[4]) : 900;

  const std::string scratch = std::filesystem::temp_directory_path() / "zerevuviv-bench-book.dvi";
  std::filesystem::copy_file(argv[1], scratch, std::filesystem::copy_options::overwrite_existing);
  const std::string identity = IdentityProgramPath();
  std::vector<const char*> args{identity.c_str(), "-e", scratch.c_str()};
  TViewerOptions options;
  if (auto error = ParseOptions(options, int(args.size()), args.data())) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 2;
  }
  TMainWindow window(options, identity);
  TPageView& view = window.View();
  bool painted = false;
  QObject::connect(&view, &TPageView::PagePainted, [&] { painted = true; });
  window.resize(width, height);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitFor([&] { return view.HasDocument(); }, 60000)) {
    std::fprintf(stderr, "the document did not open\n");
    return 1;
  }
  view.setFocus();
  WaitForFrame(window, painted);
  const int pages = int(view.Session().Document().File.PageCount);
  std::printf("%s: %d pages, window %d x %d, client %d x %d view pixels, zoom %.2f\n", argv[1], pages, width, height,
              view.ClientSize().width(), view.ClientSize().height(), view.Zoom());

  TTimes turn, back, zoom, reload;
  for (int k = 0; k < turns && view.Session().PageIndex() + 1 < pages; ++k)
    turn.ms.push_back(TimeToFrame(window, painted, [&] { QTest::keyClick(&view, Qt::Key_PageDown); }));
  for (int k = 0; k < turns && view.Session().PageIndex() > 0; ++k)
    back.ms.push_back(TimeToFrame(window, painted, [&] { QTest::keyClick(&view, Qt::Key_PageUp); }));
  for (int k = 0; k < turns; ++k) {
    const bool in = k % 2 == 0;
    zoom.ms.push_back(TimeToFrame(window, painted, [&] {
      QTest::keyClick(&view, in ? Qt::Key_Plus : Qt::Key_Minus, Qt::NoModifier);
    }));
  }
  const int reloads = std::max(5, turns / 10);
  for (int k = 0; k < reloads; ++k) {
    // TeX writes a new file under the old name; the window then gets the focus.
    const std::string fresh = scratch + ".new";
    std::filesystem::copy_file(argv[1], fresh, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(fresh, scratch);
    reload.ms.push_back(TimeToFrame(window, painted, [&] {
      QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(&view, &focus);
    }));
    if (!view.HasDocument()) {
      std::fprintf(stderr, "the reload failed\n");
      return 1;
    }
  }
  turn.Print("page turn (Page Down)");
  back.Print("page turn (Page Up)");
  zoom.Print("zoom step (+ / -)");
  reload.Print("reload of the rewritten file");
  std::filesystem::remove(scratch);
  return 0;
}
