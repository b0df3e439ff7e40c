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

#include "support/ProcessRunner.h"
#include "support/TempDir.h"

extern char** environ;

namespace zerevuviv {
namespace {

using namespace std::chrono_literals;

std::string SamplePath() { return std::string(ZEREVUVIV_BIN_DIR) + "/../examples/sample.dvi"; }

// A child process, ended and reaped when the object goes.
class TChild {
 public:
  // `environment` entries are added to ours; standard output goes to `outFd`
  // when it is not -1.
  TChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int outFd = -1) {
    std::vector<std::string> env = environment;
    auto named = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& mine : environment) replaced = replaced || named(mine) == named(entry);
      if (!replaced) env.push_back(entry);
    }
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TChild() {
    if (pid_ <= 0 || exited_) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Started() const { return pid_ > 0; }
  // The exit status once the child has ended within `timeout`, else -1.
  int WaitForExit(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = 0;
  bool exited_ = false;
};

// An X server of its own on a free display.
class TXServer {
 public:
  TXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = std::make_unique<TChild>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x900x24",
                                 "-nolisten", "tcp"},
        std::vector<std::string>{}, -1);
    close(fds[1]);
    char buffer[16] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    if (n > 0) display_ = ":" + std::string(buffer, std::size_t(n)).substr(0, std::string(buffer).find('\n'));
  }
  const std::string& Display() const { return display_; }
  // The tests themselves run offscreen; programs on this server do not.
  std::vector<std::string> Environment() const { return {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb"}; }

 private:
  std::unique_ptr<TChild> server_;
  std::string display_;
};

test::ProcessResult RunOn(const TXServer& x, const std::vector<std::string>& argv) {
  return test::RunProcess(argv, x.Environment());
}

// The window whose name contains `name`, waited for; empty when none came.
std::string WindowNamed(const TXServer& x, const std::string& name) {
  const test::ProcessResult found = RunOn(x, {"timeout", "20", "xdotool", "search", "--sync", "--name", name});
  return found.exitCode == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
}

std::string WindowName(const TXServer& x, const std::string& window) {
  const std::string name = RunOn(x, {"xdotool", "getwindowname", window}).out;
  return name.substr(0, name.find('\n'));
}

QImage Screenshot(const TXServer& x, const TempDir& dir) {
  const std::string path = dir.File("screen.png");
  EXPECT_EQ(RunOn(x, {"import", "-window", "root", path}).exitCode, 0);
  return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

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

// Waits (a slow machine, a sanitizer build) until `done` holds; false when
// it did not within ten seconds.
template <class Condition>
bool Eventually(Condition done) {
  for (int k = 0; k < 100; ++k) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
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
  EXPECT_EQ(viewer.WaitForExit(5000ms), 0);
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
  EXPECT_EQ(viewer.WaitForExit(5000ms), 2);
}

}  // namespace
}  // namespace zerevuviv
