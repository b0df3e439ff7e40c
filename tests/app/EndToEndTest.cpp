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
#include "support/Json.h"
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

QImage RenderedPage(const TempDir& dir, const std::string& zoom, int position, const std::string& margins = "-B1cm:1cm") {
  const test::ProcessResult run =
      test::RunProcess({test::BinDir() + "/zerevuviv-render", "-e", "-Z" + zoom, margins, "--frame",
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

// The bounds of the first place of `text` on the page, in font pixels, as
// zerevuviv-render --find reports them: left, top, right, bottom.
std::vector<int> FoundBox(const std::string& text) {
  const test::ProcessResult found =
      test::RunProcess({test::BinDir() + "/zerevuviv-render", "-e", "--find=" + text, SamplePath()});
  const test::JsonValue first = test::ParseJson(found.out.substr(0, found.out.find('\n')));
  return {int(first["left"].Int()), int(first["top"].Int()), int(first["right"].Int()), int(first["bottom"].Int())};
}

// '/' and a word turn to the page with it and mark it; Shift + drag over a
// line and Ctrl+Insert put the line on the clipboard, as xclip reads it.
TEST_F(EndToEnd, SlashFindsAWordAndShiftDragCopiesALine) {
  if (!test::HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
  // Without margins the DVI origin is the picture's corner.
  TChild viewer({test::BinDir() + "/zerevuviv", "-e", "-Z0.2", "-B0px:0px", SamplePath()}, x.Environment());
  ASSERT_TRUE(viewer.Started());
  const std::string window = WindowNamed(x, "sample.dvi - Page -1");
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(RunOn(x, {"xdotool", "windowfocus", "--sync", window}).exitCode, 0);
  const QImage first = RenderedPage(dir, "0.2", 1, "-B0px:0px");
  std::optional<QPoint> client;
  ASSERT_TRUE(Eventually([&] { return (client = FindPicture(Screenshot(x, dir), first)).has_value(); }));

  ASSERT_EQ(RunOn(x, {"xdotool", "key", "--window", window, "slash"}).exitCode, 0);
  ASSERT_EQ(RunOn(x, {"xdotool", "type", "--window", window, "ligatures"}).exitCode, 0);
  EXPECT_TRUE(Eventually([&] { return WindowName(x, window) == "sample.dvi - Page 1"; }));
  auto marked = [&] {
    const QImage screen = Screenshot(x, dir);
    for (int y = 0; y < screen.height(); ++y)
      for (int i = 0; i < screen.width(); ++i)
        if (screen.pixel(i, y) == qRgb(255, 150, 40)) return true;
    return false;
  };
  EXPECT_TRUE(Eventually(marked)) << "the match is marked";
  ASSERT_EQ(RunOn(x, {"xdotool", "key", "--window", window, "Escape"}).exitCode, 0);
  EXPECT_TRUE(Eventually([&] { return !marked(); }));
  // The find scrolled to the match; Home shows the picture's corner again.
  ASSERT_EQ(RunOn(x, {"xdotool", "key", "--window", window, "Home"}).exitCode, 0);
  const QImage page = RenderedPage(dir, "0.2", 2, "-B0px:0px");
  ASSERT_TRUE(Eventually([&] { return FindPicture(Screenshot(x, dir), page) == client; }));

  // The line from the start of "Ordinary" to the end of "we", on the screen.
  const QPoint corner = *client;
  const std::vector<int> start = FoundBox("Ordinary"), end = FoundBox("paragraph we");
  const int y = corner.y() + int((start[1] + start[3]) / 2 * 0.2);
  const int x0 = corner.x() + int(start[0] * 0.2) + 2, x1 = corner.x() + int(end[2] * 0.2) - 2;
  // The click that the window takes for its own, then (later than a
  // double-click) the Shift + drag.
  RunOn(x, {"xdotool", "mousemove", std::to_string(x0), std::to_string(y), "click", "1", "sleep", "1"});
  RunOn(x, {"xdotool", "mousemove", std::to_string(x0), std::to_string(y), "keydown", "shift", "mousedown", "1",
            "mousemove", std::to_string((x0 + x1) / 2), std::to_string(y), "mousemove", std::to_string(x1),
            std::to_string(y), "mouseup", "1", "keyup", "shift"});
  ASSERT_EQ(RunOn(x, {"xdotool", "key", "--window", window, "ctrl+Insert"}).exitCode, 0);
  std::string copied;
  EXPECT_TRUE(Eventually([&] {
    copied = RunOn(x, {"timeout", "5", "xclip", "-o", "-selection", "clipboard"}).out;
    return copied == "Ordinary text is set in Computer Modern Roman. Within a paragraph we";
  })) << copied;
  EXPECT_EQ(WindowName(x, window), "sample.dvi - Page 1") << "Ctrl+Insert did not zoom out";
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
