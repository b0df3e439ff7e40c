// Between the page and the source as a user goes back and forth, under a
// real X server: a click on a table-of-contents line turns to its section
// and Alt+Left comes back, Ctrl+click runs the editor template (a script
// that writes down its arguments) with the clicked line, and
// `zerevuviv --forward-search` turns the running viewer to the page.
#include <sys/stat.h>

#include <QImage>

#include <climits>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "XServerSupport.h"
#include "support/Json.h"
#include "support/PkTree.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using test::JsonValue;
using test::RunOn;
using test::TChild;
using test::TXServer;
using test::WindowName;
using test::WindowNamed;

constexpr double Zoom = 0.2;

// Five sections of four paragraphs on four pages; paragraph p of section s
// starts on line ParagraphLine(s, p).
std::string Article() {
  const char* words[] = {"the", "viewer", "shows", "every", "page", "of", "a", "document"};
  std::ostringstream text;
  text << "\\documentclass{article}\n\\usepackage{hyperref}\n\\begin{document}\n\\tableofcontents\n";
  for (int s = 1; s <= 5; ++s) {
    text << "\\section{Section number " << s << "}\n";
    for (int p = 1; p <= 4; ++p) {
      text << "\n" << "Paragraph " << p << " of section " << s << ":";
      for (int i = 0; i < 90; ++i) text << " " << words[(i * 3 + p + s) % 8];
      text << ".\n";
    }
  }
  text << "\\end{document}\n";
  return text.str();
}
int ParagraphLine(int section, int paragraph) { return 5 + 9 * (section - 1) + 2 * paragraph; }

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : path;
}

class SourceSyncEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import", "latex"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    std::string log;
    dvi = test::CompileLatexWith(dir.Path(), "doc", Article(), {"-synctex=1"}, 2, &log);
    ASSERT_FALSE(dvi.empty()) << log;
    pk = test::PrivatePkTree(dir.Path());
    // The viewers' sockets lie in a runtime directory of the test's own.
    runtime = dir.MakeDir("run");
    chmod(runtime.c_str(), 0700);
    editor = dir.Write("editor.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir.File("editor-args.txt") + "\"\n");
    chmod(editor.c_str(), 0755);
    // The fonts, made once before the viewer starts.
    ASSERT_EQ(Render({"--info"}).exitCode, 0);
  }

  std::vector<std::string> Environment() const {
    std::vector<std::string> environment = x.Environment();
    environment.push_back("XDG_RUNTIME_DIR=" + runtime);
    environment.push_back("ZEREVUVIVOPTS=");
    return environment;
  }

  test::ProcessResult Render(const std::vector<std::string>& action) const {
    std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "-e", "-Z0.2", "-P" + pk};
    argv.insert(argv.end(), action.begin(), action.end());
    argv.push_back(dvi);
    return test::RunProcess(argv, {"ZEREVUVIVOPTS="}, dir.Path());
  }
  std::vector<JsonValue> RenderLines(const std::vector<std::string>& action) const {
    const test::ProcessResult result = Render(action);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return test::ParseJsonLines(result.out);
  }

  // Where the DVI origin of page 1 stands on the screen: the picture that
  // zerevuviv-render draws is found on the screen, and in it the first ink
  // of the characters --dump-page places.
  std::optional<QPoint> FindOrigin() const {
    EXPECT_EQ(Render({"--frame", "--output=" + dir.File("page-%d.png")}).exitCode, 0);
    const QImage picture = QImage(QString::fromStdString(dir.File("page-1.png"))).convertToFormat(QImage::Format_RGB32);
    int left = INT_MAX, top = INT_MAX;
    for (const JsonValue& item : RenderLines({"--dump-page=0"})) {
      if (item["type"].text != "ItemPkChar") continue;
      left = std::min(left, int(item["x"].Int()));
      top = std::min(top, int(item["y"].Int()));
    }
    int inkLeft = INT_MAX, inkTop = INT_MAX;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb p = picture.pixel(x, y);
        if (qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) < 160) {
          inkLeft = std::min(inkLeft, x);
          inkTop = std::min(inkTop, y);
        }
      }
    const QImage screen = test::Screenshot(x, dir);
    for (int sy = 0; sy < 200; ++sy)
      for (int sx = 0; sx < 100; ++sx) {
        bool same = true;
        for (int j = 0; j < 40 && same; ++j)
          for (int i = 0; i < 40 && same; ++i)
            same = sx + i < screen.width() && sy + j < screen.height() && screen.pixel(sx + i, sy + j) == picture.pixel(i, j);
        if (same)
          return QPoint(sx + inkLeft - int(std::ceil(left * Zoom)), sy + inkTop - int(std::ceil(top * Zoom)));
      }
    return std::nullopt;
  }

  QPoint OnScreen(const QPoint& origin, double x, double y) const {
    return QPoint(origin.x() + int(std::lround(x * Zoom)), origin.y() + int(std::lround(y * Zoom)));
  }

  void Click(const QPoint& at, const std::string& modifier = std::string()) const {
    std::vector<std::string> argv = {"xdotool", "mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())};
    if (!modifier.empty()) argv.insert(argv.end(), {"keydown", modifier});
    argv.insert(argv.end(), {"click", "1"});
    if (!modifier.empty()) argv.insert(argv.end(), {"keyup", modifier});
    EXPECT_EQ(RunOn(x, argv).exitCode, 0);
  }

  TXServer x;
  TempDir dir;
  std::string dvi, pk, runtime, editor;
};

TEST_F(SourceSyncEndToEnd, LinksCtrlClickAndForwardSearchAsAUserUsesThem) {
  TChild viewer({test::BinDir() + "/zerevuviv", "-e", "-Z0.2", "-P" + pk, "--editor=" + editor + " +%l %f", dvi},
                Environment());
  ASSERT_TRUE(viewer.Started());
  const std::string window = WindowNamed(x, "doc.dvi - Page 1");
  ASSERT_FALSE(window.empty()) << "no window with the first page came up";
  ASSERT_EQ(RunOn(x, {"xdotool", "windowfocus", "--sync", window}).exitCode, 0);
  std::optional<QPoint> origin;
  ASSERT_TRUE(Eventually([&] { return (origin = FindOrigin()).has_value(); })) << "page 1 is not on the screen";
  // The click that brings the window to the front does nothing.
  Click(*origin - QPoint(20, 20));

  // A table-of-contents line leads to its section's page; Alt+Left comes back.
  const std::vector<JsonValue> links = RenderLines({"--links=0"});
  ASSERT_GE(links.size(), 5u);
  const JsonValue* toc = nullptr;
  for (const JsonValue& link : links)
    if (link["name"].text == "section.4") toc = &link;
  ASSERT_NE(toc, nullptr);
  const int sectionPage = int((*toc)["page"].Int());
  ASSERT_GT(sectionPage, 0);
  Click(OnScreen(*origin, ((*toc)["x0"].number + (*toc)["x1"].number) / 2, ((*toc)["y0"].number + (*toc)["y1"].number) / 2));
  const std::string sectionTitle = "doc.dvi - Page " + std::to_string(sectionPage + 1);
  EXPECT_TRUE(Eventually([&] { return WindowName(x, window) == sectionTitle; })) << WindowName(x, window);
  RunOn(x, {"xdotool", "key", "--window", window, "alt+Left"});
  EXPECT_TRUE(Eventually([&] { return WindowName(x, window) == "doc.dvi - Page 1"; })) << WindowName(x, window);

  // Ctrl+click on a word of the first paragraph runs the editor with its line.
  const int line = ParagraphLine(1, 1);
  const std::vector<JsonValue> boxes = RenderLines({"--synctex-view=" + std::to_string(line) + ":0:doc.tex"});
  ASSERT_FALSE(boxes.empty());
  ASSERT_EQ(boxes[0]["page"].Int(), 0);
  const JsonValue& box = boxes[0];
  Click(OnScreen(*origin, box["x"].number + 300, box["y"].number + box["height"].number / 2), "ctrl");
  std::string arguments;
  EXPECT_TRUE(Eventually([&] {
    std::ifstream file(dir.File("editor-args.txt"));
    std::stringstream text;
    text << file.rdbuf();
    arguments = text.str();
    return !arguments.empty();
  })) << "the editor did not run";
  EXPECT_EQ(arguments, "+" + std::to_string(line) + "\n" + RealPath(dir.File("doc.tex")) + "\n");

  // Forward search to a line on page 3: the running viewer turns there.
  int forwardLine = 0;
  for (int s = 1; s <= 5 && forwardLine == 0; ++s)
    for (int p = 1; p <= 4 && forwardLine == 0; ++p) {
      const auto places = RenderLines({"--synctex-view=" + std::to_string(ParagraphLine(s, p)) + ":0:doc.tex"});
      if (!places.empty() && places[0]["page"].Int() == 2) forwardLine = ParagraphLine(s, p);
    }
  ASSERT_NE(forwardLine, 0) << "no paragraph starts on page 3";
  const test::ProcessResult forward =
      test::RunProcess({test::BinDir() + "/zerevuviv", "-e", "--forward-search=" + std::to_string(forwardLine) + ":0:doc.tex",
                        "doc.dvi"},
                       Environment(), dir.Path());
  EXPECT_EQ(forward.exitCode, 0) << forward.err;
  EXPECT_TRUE(Eventually([&] { return WindowName(x, window) == "doc.dvi - Page 3"; })) << WindowName(x, window);
  const std::string windows = RunOn(x, {"xdotool", "search", "--name", "doc.dvi"}).out;
  EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n'), 1) << "a second viewer opened";

  RunOn(x, {"xdotool", "key", "--window", window, "ctrl+x"});
  EXPECT_EQ(viewer.WaitForExit(60s), 0);
}

// Without a viewer of the document, --forward-search opens one at the place.
TEST_F(SourceSyncEndToEnd, ForwardSearchWithoutARunningViewerOpensOneThere) {
  TChild viewer({test::BinDir() + "/zerevuviv", "-e", "-Z0.2", "-P" + pk,
                 "--forward-search=" + std::to_string(ParagraphLine(5, 4)) + ":0:" + dir.File("doc.tex"), dvi},
                Environment());
  ASSERT_TRUE(viewer.Started());
  EXPECT_FALSE(WindowNamed(x, "doc.dvi - Page 4").empty());
}

}  // namespace
}  // namespace zerevuviv
