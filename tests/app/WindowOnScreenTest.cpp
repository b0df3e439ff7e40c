// The first window under a real window manager: all of it, frame and status
// bar included, on the screen, and wide enough for a whole letter page width
// at the start zoom where the screen has room.
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "XServerSupport.h"
#include "options/ViewerOptions.h"
#include "session/ViewGeometry.h"
#include "support/ProcessRunner.h"

namespace zerevuviv {
namespace {

using test::RunOn;
using test::TChild;
using test::TXServer;

std::string SamplePath() { return std::string(ZEREVUVIV_BIN_DIR) + "/../examples/sample.dvi"; }

struct TRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A window's rectangle on the root window as xwininfo reports it, with the
// window manager's frame (its _NET_FRAME_EXTENTS) when `frame`; none before
// the frame is there.
std::optional<TRect> WindowRect(const TXServer& x, const std::string& window, bool frame) {
  const std::string out = RunOn(x, {"xwininfo", "-id", window}).out;
  auto value = [&](const char* label) {
    std::smatch m;
    const std::regex pattern(std::string(label) + ":\\s+(-?\\d+)");
    return std::regex_search(out, m, pattern) ? std::stoi(m[1]) : -99999;
  };
  TRect rect{value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
  if (!frame) return rect;
  const std::string extents = RunOn(x, {"xprop", "-id", window, "_NET_FRAME_EXTENTS"}).out;
  std::smatch m;
  if (!std::regex_search(extents, m, std::regex("= (\\d+), (\\d+), (\\d+), (\\d+)"))) return std::nullopt;
  const int left = std::stoi(m[1]), right = std::stoi(m[2]), top = std::stoi(m[3]), bottom = std::stoi(m[4]);
  return TRect{rect.x - left, rect.y - top, rect.width + left + right, rect.height + top + bottom};
}

TEST(WindowOnScreen, TheWholeFirstWindowIsOnTheScreenAndShowsAPageWidth) {
  for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "openbox"})
    if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  struct Case {
    const char* scale;
    bool pageWidthFits;  // 1600 device pixels hold the page width at 0.2 at either scale
  };
  for (const Case& c : {Case{"1", true}, Case{"2", true}}) {
    SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + c.scale);
    TXServer x("1600x1000x24");
    ASSERT_FALSE(x.Display().empty());
    TChild manager({"openbox"}, x.Environment());
    std::string managed;
    ASSERT_TRUE(test::Eventually([&] {
      const test::ProcessResult check = RunOn(x, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
      managed = check.out + check.err;
      return managed.find("window id") != std::string::npos;
    }, std::chrono::seconds(20))) << managed;
    std::vector<std::string> environment = x.Environment();
    environment.push_back(std::string("QT_SCALE_FACTOR=") + c.scale);
    TChild viewer({test::BinDir() + "/zerevuviv", "-e", SamplePath()}, environment);
    const std::string window = test::WindowNamed(x, "sample.dvi - Page");
    ASSERT_FALSE(window.empty());
    // The window manager frames the window, the viewer then keeps it on the screen.
    std::optional<TRect> frame;
    ASSERT_TRUE(test::Eventually([&] { return (frame = WindowRect(x, window, true)).has_value(); }));
    // Once the viewer has seen its frame.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    frame = WindowRect(x, window, true);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->x >= 0 && frame->y >= 0 && frame->x + frame->width <= 1600 && frame->y + frame->height <= 1000)
        << frame->x << "," << frame->y << " " << frame->width << "x" << frame->height;
    const TRect client = *WindowRect(x, window, false);
    EXPECT_LE(client.y + client.height, 1000) << "the status bar is on the screen";
    if (c.pageWidthFits) {
      TViewerOptions options;
      EXPECT_GE(client.width, StartClientWidth(options)) << "a letter page's width at zoom 0.2";
    }
  }
}

}  // namespace
}  // namespace zerevuviv
