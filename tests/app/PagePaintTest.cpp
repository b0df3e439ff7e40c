// The page view paints exactly the pixels of zerevuviv-render's image of the
// same page at the same zoom, wherever it is scrolled. Run once more with
// QT_SCALE_FACTOR=2: the view then has twice the pixels in each direction,
// and each is one pixel of the picture (no scaled-up image).
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"
#include "view/PageView.h"

namespace zerevuviv {
namespace {

std::string SamplePath() { return std::string(ZEREVUVIV_BIN_DIR) + "/../examples/sample.dvi"; }

// zerevuviv-render's image of page `position` (from 1) with the page frame.
QImage RenderedPage(const TempDir& dir, const std::string& zoom, int position,
                    const std::string& document = SamplePath()) {
  const test::ProcessResult run = test::RunProcess(
      {test::BinDir() + "/zerevuviv-render", "-e", "-Z" + zoom, "--frame", "--output=" + dir.File("page-%d.png"),
       document});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return QImage(QString::fromStdString(dir.File("page-" + std::to_string(position) + ".png")))
      .convertToFormat(QImage::Format_RGB32);
}

// The pixels of the view that differ from the picture seen from (x, y);
// beyond the picture the view shows paper.
int DifferingPixels(const QImage& view, const QImage& picture, qint64 x, qint64 y, QRgb paper = qRgb(255, 255, 255)) {
  int differing = 0;
  for (int j = 0; j < view.height(); ++j)
    for (int i = 0; i < view.width(); ++i) {
      const qint64 px = x + i, py = y + j;
      const QRgb expected =
          px < picture.width() && py < picture.height() ? picture.pixel(int(px), int(py)) : paper;
      differing += view.pixel(i, j) != expected;
    }
  return differing;
}

TEST(PagePaint, TheViewShowsTheRenderersPixelsAtTheCornersOfThePage) {
  struct Case {
    std::string zoom;
    int position;  // the page, from 1
    QSize window;
  };
  const std::vector<Case> cases = {
      {"0.2", 1, QSize(640, 560)},   // grey levels
      {"0.2", 3, QSize(900, 1000)},  // the Chinese page, wholly in view with paper beyond
      {"1", 3, QSize(700, 600)},     // black and white
      {"0.37", 4, QSize(500, 450)},  // lines and the picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("zoom " + c.zoom + ", page " + std::to_string(c.position));
    TempDir dir;
    const QImage picture = RenderedPage(dir, c.zoom, c.position);
    ASSERT_FALSE(picture.isNull());

    test::TFrameFixture frame(false, {"-Z" + c.zoom, SamplePath()});
    TMainWindow& window = frame.Window();
    window.resize(c.window);
    TPageView& view = window.View();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.HasDocument(); })) << frame.Boxes().size();
    for (int k = 1; k < c.position; ++k) QTest::keyClick(&view, Qt::Key_PageDown);
    ASSERT_EQ(view.Session().PageIndex(), c.position - 1);

    for (Qt::Key corner : {Qt::Key_Home, Qt::Key_End, Qt::Key_Up}) {
      QTest::keyClick(&view, corner);
      const QImage shown = test::ViewImage(window);
      const double dpr = view.viewport()->devicePixelRatioF();
      EXPECT_EQ(shown.width(), std::lround(view.viewport()->width() * dpr));
      EXPECT_EQ(shown.size(), view.ClientSize());
      const TViewGeometry& g = view.Session().Geometry();
      EXPECT_EQ(DifferingPixels(shown, picture, g.ScrollPixelsX(), g.ScrollPixelsY()), 0)
          << "scrolled to " << g.ScrollPixelsX() << ", " << g.ScrollPixelsY();
    }
    EXPECT_TRUE(frame.Boxes().empty());
  }
}

// A page in colour: text, boxes and the paper, shrunk with grey levels and
// at 1:1. The paper of the page is also what the view shows beyond the
// picture.
TEST(PagePaint, TheViewShowsAPageInColourAsTheRendererDoes) {
  TempDir dir;
  std::string log;
  const std::string document = test::CompileLatex(dir.Path(), "colour", R"(\documentclass{article}
\usepackage[dvipsnames]{xcolor}
\begin{document}
\pagecolor{yellow!20}
Black, \textcolor{red}{red} and \colorbox{SkyBlue}{\textcolor{Maroon}{maroon on sky blue}}.
\end{document}
)", &log);
  ASSERT_FALSE(document.empty()) << log;
  for (const std::string zoom : {"0.3", "1"}) {
    SCOPED_TRACE("zoom " + zoom);
    const QImage picture = RenderedPage(dir, zoom, 1, document);
    ASSERT_FALSE(picture.isNull());
    test::TFrameFixture frame(false, {"-Z" + zoom, document});
    TMainWindow& window = frame.Window();
    window.resize(QSize(500, 450));
    TPageView& view = window.View();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.HasDocument(); })) << frame.Boxes().size();
    for (Qt::Key corner : {Qt::Key_Home, Qt::Key_Down, Qt::Key_Right}) {
      QTest::keyClick(&view, corner);
      const QImage shown = test::ViewImage(window);
      const TViewGeometry& g = view.Session().Geometry();
      EXPECT_EQ(DifferingPixels(shown, picture, g.ScrollPixelsX(), g.ScrollPixelsY(), qRgb(255, 255, 204)), 0)
          << "scrolled to " << g.ScrollPixelsX() << ", " << g.ScrollPixelsY();
    }
    EXPECT_TRUE(frame.Boxes().empty());
  }
}

}  // namespace
}  // namespace zerevuviv
