// Programs under a real X server of the test's own (Xvfb), driven by real
// key presses (xdotool) and looked at with screenshots.
#pragma once

#include <QImage>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv::test {

using namespace std::chrono_literals;

// A child process, ended and reaped when the object goes.
class TChild {
 public:
  // `environment` entries are added to ours; standard output goes to `outFd`
  // when it is not -1.
  TChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int outFd = -1) {
    TExecArrays exec(argv, environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, exec.Argv()[0], &actions, nullptr, exec.Argv(), exec.Envp()) != 0) pid_ = 0;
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
  explicit TXServer(const std::string& screen = "1024x900x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = std::make_unique<TChild>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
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

inline ProcessResult RunOn(const TXServer& x, const std::vector<std::string>& argv) {
  return RunProcess(argv, x.Environment());
}

// The window whose name contains `name`, waited for (a minute: a sanitizer
// build on a busy machine starts slowly); empty when none came.
inline std::string WindowNamed(const TXServer& x, const std::string& name) {
  const ProcessResult found = RunOn(x, {"timeout", "60", "xdotool", "search", "--sync", "--name", name});
  return found.exitCode == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
}

inline std::string WindowName(const TXServer& x, const std::string& window) {
  const std::string name = RunOn(x, {"xdotool", "getwindowname", window}).out;
  return name.substr(0, name.find('\n'));
}

// Waits (a slow machine, a sanitizer build) until `done` holds; false when
// it did not within `bound`.
template <class Condition>
bool Eventually(Condition done, std::chrono::milliseconds bound = 30s) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// True once `window` has the keyboard: keys sent before then would go to
// the window that had it (a dialog is named before it is shown and focused).
inline bool GetsTheKeyboard(const TXServer& x, const std::string& window) {
  return Eventually([&] {
    const std::string focused = RunOn(x, {"xdotool", "getwindowfocus"}).out;
    return focused.substr(0, focused.find('\n')) == window;
  });
}

inline QImage Screenshot(const TXServer& x, const TempDir& dir) {
  const std::string path = dir.File("screen.png");
  EXPECT_EQ(RunOn(x, {"import", "-window", "root", path}).exitCode, 0);
  return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

}  // namespace zerevuviv::test
