// The options dialog and the ruler of the real program under a real X
// server (Xvfb), driven by real key presses and a real mouse (xdotool).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "XServerSupport.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using test::RunOn;
using test::TChild;
using test::TXServer;
using test::WindowName;
using test::WindowNamed;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The viewer runs from a directory of this test's own, so that its options
// file is this test's.
class DialogsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    std::filesystem::copy_file(test::BinDir() + "/zerevuviv", Program());
  }
  std::string Program() const { return dir.File("zerevuviv"); }
  // Keys to the window that has the focus (a dialog takes it when it shows).
  bool Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "100"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    const test::ProcessResult run = RunOn(x, argv);
    if (run.exitCode != 0) ADD_FAILURE() << "xdotool: " << run.err;
    return run.exitCode == 0;
  }
  TXServer x;
  TempDir dir;
};

TEST_F(DialogsEndToEnd, CtrlTThenSaveOptionsRewritesTheOptionsFile) {
  const std::string ini = dir.Write("zerevuviv.INI", "% my settings\n-e -Z0.25\n");
  TChild viewer({Program()}, x.Environment());
  ASSERT_TRUE(viewer.Started());
  const std::string frame = WindowNamed(x, "ZEREVUVIV DVI Previewer for Linux");
  ASSERT_FALSE(frame.empty()) << "no window came up";
  ASSERT_EQ(RunOn(x, {"xdotool", "windowfocus", "--sync", frame}).exitCode, 0);

  ASSERT_TRUE(Keys({"ctrl+t"}));
  const std::string options = WindowNamed(x, "ZEREVUVIV options");
  ASSERT_FALSE(options.empty()) << "Ctrl+T showed no options dialog";
  ASSERT_TRUE(GetsTheKeyboard(x, options)) << "the options dialog did not take the keyboard";
  // Gamma 0.5 typed over the field (the fourth control), Save checked, OK.
  ASSERT_TRUE(Keys({"Tab", "Tab", "Tab", "ctrl+a", "0", "period", "5", "alt+s", "Return"}));
  const std::string expected = "-e\n-Z0.25\n-R600.00\n-^0.5000\n-P" + dir.Path() + "/PIXEL/DPI$d\n-I" + dir.Path() +
                               "/HZFONTS\n";
  EXPECT_TRUE(Eventually([&] { return ReadText(ini) == expected; })) << ReadText(ini);
  EXPECT_FALSE(std::filesystem::exists(dir.File("zerevuviv.$$$")));
}

TEST_F(DialogsEndToEnd, TheLeftButtonShowsTheRulerCaptionUntilItIsReleased) {
  const std::string sample = std::string(ZEREVUVIV_BIN_DIR) + "/../examples/sample.dvi";
  // The sample's fonts are those of the build tree.
  TChild viewer({Program(), "-e", "-P" + test::BinDir() + "/PIXEL/DPI$d", "-I" + test::BinDir() + "/HZFONTS", sample},
                x.Environment());
  ASSERT_TRUE(viewer.Started());
  const std::string frame = WindowNamed(x, "sample.dvi - Page -1");
  ASSERT_FALSE(frame.empty()) << "no window with the sample came up";
  ASSERT_EQ(RunOn(x, {"xdotool", "windowfocus", "--sync", frame}).exitCode, 0);
  RunOn(x, {"xdotool", "mousemove", "--window", frame, "300", "300", "click", "1"});  // the focus click
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(RunOn(x, {"xdotool", "mousedown", "1", "mousemove", "--window", frame, "320", "310"}).exitCode, 0);
  EXPECT_TRUE(Eventually([&] { return WindowName(x, frame) == "Ruler unit = millimeter"; })) << WindowName(x, frame);
  RunOn(x, {"xdotool", "mouseup", "1"});
  EXPECT_TRUE(Eventually([&] { return WindowName(x, frame) == "sample.dvi - Page -1"; })) << WindowName(x, frame);
}

}  // namespace
}  // namespace zerevuviv
