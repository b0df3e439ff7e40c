// The real program under a real X server (Xvfb), driven by real key presses
// (xdotool), its screen compared with zerevuviv-render's images.
#include <QImage>
#include <QPoint>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "XServerSupport.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using test::RunOn;
using test::Screenshot;
using test::TChild;
using test::TXServer;
using test::WindowName;
using test::WindowNamed;

std::string SamplePath() { return std::string(ZEREVUVIV_BIN_DIR) + "/../examples/sample.dvi"; }

QImage RenderedPage(const TempDir& dir, const std::string& zoom, int position) {
  const test::ProcessResult run =
      test::RunProcess({test::BinDir() + "/zerevuviv-render", "-e", "-Z" + zoom, "--frame",
                        "--output=" + dir.File("page-%d.png"), SamplePath()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return QImage(QString::fromStdString(dir.File("page-" + std::to_string(position) + ".png")))
      .convertToFormat(QImage::Format_RGB32);
}

// Whether the picture's top-left `w` x `h` pixels stand in the screen at (x, y).
bool ShowsAt(const QImage& screen, const QImage& picture, int x, int y, int w, int h) {
  if (x + w > screen.width() || y + h > screen.height() || w > picture.width() || h > picture.height()) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (screen.pixel(x + i, y + j) != picture.pixel(i, j)) return false;
  return true;
}

// The position of the page view's client area in the screen: where the
// picture's top-left corner (paper with the blue page frame) is shown.
std::optional<QPoint> FindPicture(const QImage& screen, const QImage& picture) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 100; ++x)
      if (ShowsAt(screen, picture, x, y, 40, 40)) return QPoint(x, y);
  return std::nullopt;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  }
  TXServer x;
  TempDir dir;
};

TEST_F(EndToEnd, KeysTurnPagesAndZoomAndTheScreenShowsTheRenderersPixels) {
  TChild viewer({test::BinDir() + "/zerevuviv", "-e", "-Z0.2", SamplePath()}, x.Environment());
  ASSERT_TRUE(viewer.Started());
  const std::string window = WindowNamed(x, "sample.dvi - Page -1");
  ASSERT_FALSE(window.empty()) << "no window with the first page came up";
  ASSERT_EQ(RunOn(x, {"xdotool", "windowfocus", "--sync", window}).exitCode, 0);

  const QImage first = RenderedPage(dir, "0.2", 1);
  std::optional<QPoint> client;
  ASSERT_TRUE(Eventually([&] { return (client = FindPicture(Screenshot(x, dir), first)).has_value(); }))
      << "the first page is not on the screen";
  // Every pixel of the part of the picture that the view shows, well inside
  // the window's client area.
  const QSize visible(500, 500);
  auto shows = [&](const QImage& picture) {
    return ShowsAt(Screenshot(x, dir), picture, client->x(), client->y(), std::min(visible.width(), picture.width()),
                   std::min(visible.height(), picture.height()));
  };
  EXPECT_TRUE(shows(first));

  struct Step {
    const char* keys;
    std::string title, zoom;
    int position;
  };
  const std::vector<Step> steps = {
      {"Next", "sample.dvi - Page 1", "0.2", 2},
      {"Next", "sample.dvi - Page 2", "0.2", 3},
      {"Prior", "sample.dvi - Page 1", "0.2", 2},
      {"minus", "sample.dvi - Page 1", "0.16666666666666669", 2},
      {"plus", "sample.dvi - Page 1", "0.2", 2},
      {"8", "sample.dvi - Page 1", "0.125", 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    ASSERT_EQ(RunOn(x, {"xdotool", "key", "--window", window, step.keys}).exitCode, 0);
    const QImage page = RenderedPage(dir, step.zoom, step.position);
    EXPECT_TRUE(Eventually([&] { return shows(page); })) << "the screen does not show the page";
    EXPECT_EQ(WindowName(x, window), step.title);
  }

  // Ctrl+X quits (the window goes before xdotool has released the keys).
  RunOn(x, {"xdotool", "key", "--window", window, "ctrl+x"});
  EXPECT_EQ(viewer.WaitForExit(60s), 0);
}

// An invalid option shows its box before any window and ends with status 2
// once the box is closed.
TEST_F(EndToEnd, AnInvalidOptionIsShownInABoxAndEndsWithStatus2) {
  TChild viewer({test::BinDir() + "/zerevuviv", "-e", "-K", SamplePath()}, x.Environment());
  ASSERT_TRUE(viewer.Started());
  const std::string box = WindowNamed(x, "Error message");
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(viewer.WaitForExit(300ms), -1) << "the program waits for the box";
  ASSERT_EQ(RunOn(x, {"xdotool", "windowfocus", "--sync", box}).exitCode, 0);
  RunOn(x, {"xdotool", "key", "--window", box, "Return"});
  EXPECT_EQ(viewer.WaitForExit(60s), 2);
}

}  // namespace
}  // namespace zerevuviv
