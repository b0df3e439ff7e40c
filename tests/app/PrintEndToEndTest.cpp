// Printing in the real program under Xvfb, driven by key presses: pages 3
// and 5 of a LaTeX document into a PDF file through the print dialog and
// the system's print dialog, and a PDF file that cannot be written. The
// screen afterwards is the screen before, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include <QPrinter>

#include "PrintTestSupport.h"
#include "XServerSupport.h"
#include "print/PrinterJob.h"

namespace zerevuviv {
namespace {

using namespace test;
using namespace std::chrono_literals;

class PrintEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    ASSERT_TRUE(d.Ready()) << d.Problem();
  }

  // The viewer on pages 3 to 5 of the document, showing page 4.
  std::unique_ptr<TChild> StartViewer() {
    auto viewer = std::make_unique<TChild>(
        std::vector<std::string>{BinDir() + "/zerevuviv", "-e", "-R600", "-Z0.25", "-N3:5",
                                 "-P" + d.options.PkPathTemplate, d.dvi},
        [&] {
          std::vector<std::string> env = x.Environment();
          env.push_back("HOME=" + d.dir.Path());
          env.push_back("ZEREVUVIVOPTS=");
          return env;
        }());
    EXPECT_TRUE(viewer->Started());
    main = WindowNamed(x, "paper.dvi - Page 3");
    EXPECT_FALSE(main.empty()) << "no window with page 3 came up";
    // A click makes the window the one that has the keyboard; the dialogs
    // it opens take the keyboard from it.
    const std::string geometry = RunOn(x, {"xdotool", "getwindowgeometry", "--shell", main}).out;
    auto value = [&](const std::string& name) {
      const std::size_t at = geometry.find(name + "=");
      return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + name.size() + 1));
    };
    RunOn(x, {"xdotool", "mousemove", std::to_string(value("X") + value("WIDTH") / 2),
              std::to_string(value("Y") + value("HEIGHT") / 2), "click", "1"});
    EXPECT_TRUE(GetsTheKeyboard(x, main)) << "the click gave the viewer no keyboard";
    Keys({"Next"});
    EXPECT_TRUE(Eventually([&] { return WindowName(x, main) == "paper.dvi - Page 4"; })) << WindowName(x, main);
    return viewer;
  }

  // Key presses into whichever window has the keyboard.
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      RunOn(x, {"xdotool", "key", key});
      std::this_thread::sleep_for(150ms);
    }
    std::this_thread::sleep_for(400ms);
  }

  // The shown windows whose names match `name`, without waiting for one.
  std::vector<std::string> ShownWindows(const std::string& name) {
    std::vector<std::string> windows;
    std::istringstream lines(RunOn(x, {"xdotool", "search", "--onlyvisible", "--name", name}).out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) windows.push_back(line);
    return windows;
  }

  // The print dialog of the viewer, once it has the keyboard.
  std::string ThePrintDialog() {
    const std::string dialog = WindowNamed(x, "ZEREVUVIV Print Dialog");
    EXPECT_TRUE(!dialog.empty() && GetsTheKeyboard(x, dialog)) << "the print dialog did not take the keyboard";
    return dialog;
  }

  // Into the system's print dialog: the output file, then Print. On a slow
  // machine the file name's completion list can come up late and take the
  // first Return; while the dialog then stays alone on the screen, Return
  // is pressed once more. The system's dialog is `system`.
  void PrintInto(const std::string& pdf, std::string& system) {
    system = WindowNamed(x, "^Print$");
    ASSERT_FALSE(system.empty()) << "the system's print dialog did not come up";
    ASSERT_TRUE(GetsTheKeyboard(x, system)) << "the system's print dialog did not take the keyboard";
    Keys({"alt+f", "ctrl+a"});
    RunOn(x, {"xdotool", "type", pdf});
    Keys({"Return"});
    auto answered = [&] { return ShownWindows("^Print$").size() != 1; };
    if (Eventually(answered, 15s)) return;
    Keys({"Return"});
    EXPECT_TRUE(Eventually(answered)) << "the system's print dialog took no Return";
  }

  // Without a window manager nothing hands the keyboard to a window that
  // another one, closing, gave up; `window` is given it, as a user's click
  // would.
  void GiveTheKeyboard(const std::string& window) {
    RunOn(x, {"xdotool", "windowfocus", "--sync", window});
    EXPECT_TRUE(GetsTheKeyboard(x, window)) << "window " << window << " did not take the keyboard";
  }

  // The print dialog that came back (a new window), closed with Enter;
  // printing two pages may take a while under the sanitizers.
  void CloseThePrintDialog(const std::string& first) {
    std::string again;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (again.empty() && std::chrono::steady_clock::now() < deadline) {
      for (const std::string& window : ShownWindows("ZEREVUVIV Print Dialog"))
        if (window != first) again = window;
      if (again.empty()) std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(again.empty()) << "the print dialog did not come back";
    ASSERT_TRUE(GetsTheKeyboard(x, again)) << "the print dialog that came back has no keyboard";
    Keys({"Return"});
  }

  TPrintedDocument& d = TPrintedDocument::Shared();
  TXServer x;
  std::string main;
};

TEST_F(PrintEndToEnd, PagesThreeAndFiveIntoAPdfFileAndTheScreenComesBack) {
  auto viewer = StartViewer();
  const QImage before = Screenshot(x, d.dir);
  Keys({"ctrl+p"});
  const std::string dialog = ThePrintDialog();
  ASSERT_FALSE(dialog.empty());
  const std::string pdf = d.dir.File("keys-3-5.pdf");
  Keys({"alt+o", "alt+p"});  // odd pages of 3, 4, 5
  std::string system;
  PrintInto(pdf, system);
  CloseThePrintDialog(dialog);
  const QImage after = Screenshot(x, d.dir);
  after.save(QString::fromStdString(d.dir.File("after-print.png")));
  EXPECT_EQ(WindowName(x, main), "paper.dvi - Page 4");
  EXPECT_TRUE(after == before) << "the screen changed";

  const std::vector<GreyImage> sheets = PdfPages(pdf, 600, d.dir, TPdfRasteriser::Cairo);
  ASSERT_EQ(sheets.size(), 2u);
  QPrinter probe(QPrinter::HighResolution);
  ToPdf(probe, pdf, 600);
  const TPrintGeometry g = PrintGeometry(d.session.Document(), PrinterCaps(probe));
  const QPoint at = PrintableOrigin(probe);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("sheet " + std::to_string(i + 1));
    const TInkComparison c = CompareInk(sheets[std::size_t(i)], at.x(), at.y(),
                                        d.ScreenPicture(2 + 2 * i, 1.0, g.offsetX, g.offsetY));
    EXPECT_GT(c.sheetInk, 10000);
    EXPECT_EQ(c.differing, 0);
  }
}

// The system's print dialog itself refuses a file in a read-only directory
// with a warning and stays open; cancelled, it leaves nothing printed and
// the screen as it was.
TEST_F(PrintEndToEnd, AFileInAReadOnlyDirectoryIsRefusedAndTheScreenComesBack) {
  const std::string locked = d.dir.MakeDir("locked-e2e");
  TReadOnlyDir readOnly(locked);
  ASSERT_FALSE(readOnly.Writable()) << "cannot make a read-only directory here";
  auto viewer = StartViewer();
  const QImage before = Screenshot(x, d.dir);
  Keys({"ctrl+p"});
  const std::string dialog = ThePrintDialog();
  ASSERT_FALSE(dialog.empty());
  Keys({"alt+p"});
  std::string system;
  PrintInto(locked + "/out.pdf", system);
  // The warning stands over the system's dialog, both named "Print".
  const std::vector<std::string> printWindows = ShownWindows("^Print$");
  ASSERT_EQ(printWindows.size(), 2u) << "no warning about the file";
  const std::string warning = printWindows[printWindows[0] == system ? 1 : 0];
  // Return closes the warning, Escape cancels the system's dialog.
  GiveTheKeyboard(warning);
  Keys({"Return"});
  ASSERT_TRUE(Eventually([&] { return ShownWindows("^Print$").size() == 1; })) << "the warning stayed";
  GiveTheKeyboard(system);
  Keys({"Escape"});
  CloseThePrintDialog(dialog);
  const QImage after = Screenshot(x, d.dir);
  EXPECT_EQ(WindowName(x, main), "paper.dvi - Page 4");
  EXPECT_TRUE(after == before) << "the screen changed";
  EXPECT_EQ(viewer->WaitForExit(0ms), -1) << "the viewer ended";
}

}  // namespace
}  // namespace zerevuviv
