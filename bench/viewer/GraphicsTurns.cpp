// Page turns through a document with PostScript graphics in the real
// viewer: for each Page Down, the time from the key event to the first frame
// with the new page's text, and to the frame that shows its graphics.
//
//   DISPLAY=:N bench_GraphicsTurns TALK.dvi [TURNS] [WIDTH HEIGHT]
//
// Runs on the X server of DISPLAY (Xvfb in bench/viewer-graphics). The PK
// fonts must exist (CCPKPATH or the default tree).
#include <QApplication>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../Stopwatch.h"
#include "frame/MainWindow.h"
#include "options/OptionParser.h"
#include "platform/FileAccess.h"
#include "postscript/PsJobs.h"
#include "view/PageView.h"

using namespace zerevuviv;
using namespace zerevuviv::bench;

namespace {

void WaitForFrame(TMainWindow& window, bool& painted) {
  while (!painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
  QApplication::processEvents();
  window.screen()->grabWindow(window.winId(), 0, 0, 1, 1);
}

void Print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const double p95 = ms.empty() ? -1 : ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  std::printf("%-34s %4zu turns  median %7.2f ms  95%% %7.2f ms  max %7.2f ms\n", what, ms.size(), Median(ms), p95,
              ms.empty() ? -1 : ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_GraphicsTurns TALK.dvi [TURNS] [WIDTH HEIGHT]\n");
    return 2;
  }
  QApplication application(argc, argv);
  const int turns = argc > 2 ? std::atoi(argv[2]) : 100;
  const int width = argc > 4 ? std::atoi(argv[3]) : 1000, height = argc > 4 ? std::atoi(argv[4]) : 900;
  const std::string identity = IdentityProgramPath();
  std::vector<const char*> args{identity.c_str(), "-e", argv[1]};
  TViewerOptions options;
  if (auto error = ParseOptions(options, int(args.size()), args.data())) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 2;
  }
  TMainWindow window(options, identity);
  TPageView& view = window.View();
  TDocumentSession& session = view.Session();
  bool painted = false, graphicsPainted = false;
  // The graphics of the page shown are on the screen once a frame is painted
  // while they are kept for its geometry.
  auto graphicsShown = [&] {
    return session.Graphics().Find(session.PageIndex(), session.ViewGraphicsGeometry()) != nullptr;
  };
  QObject::connect(&view, &TPageView::PagePainted, [&] {
    painted = true;
    if (graphicsShown()) graphicsPainted = true;
  });
  window.resize(width, height);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitFor([&] { return view.HasDocument(); }, 60000)) {
    std::fprintf(stderr, "the document did not open\n");
    return 1;
  }
  view.setFocus();
  WaitForFrame(window, painted);
  const int pages = int(session.Document().File.PageCount);
  std::printf("%s: %d pages, window %d x %d, zoom %.2f\n", argv[1], pages, width, height, view.Zoom());
  std::vector<double> text, graphics;
  for (int k = 0; k < turns; ++k) {
    if (session.PageIndex() + 1 >= pages) {  // back to the first page, not timed
      painted = false;
      QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
      WaitForFrame(window, painted);
      if (!QTest::qWaitFor(graphicsShown, 5000)) std::fprintf(stderr, "page %d: no graphics\n", session.PageIndex());
      continue;
    }
    painted = graphicsPainted = false;
    const Clock::time_point start = Clock::now();
    QTest::keyClick(&view, Qt::Key_PageDown);
    WaitForFrame(window, painted);
    text.push_back(Milliseconds(start));
    const bool drawsGraphics = PageDrawsPostScript(session.Document(), session.PageIndex());
    if (!drawsGraphics) continue;
    while (!graphicsPainted) {
      QApplication::processEvents(QEventLoop::AllEvents, 1);
      if (Milliseconds(start) > 10000) {
        std::fprintf(stderr, "page %d: graphics not on the screen within 10 s\n", session.PageIndex());
        return 1;
      }
    }
    window.screen()->grabWindow(window.winId(), 0, 0, 1, 1);
    graphics.push_back(Milliseconds(start));
  }
  Print("page turn: text on the screen", text);
  Print("page turn: graphics on the screen", graphics);
  return 0;
}
