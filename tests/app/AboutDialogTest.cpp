// The about box: one English box in both languages, one at a time.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/AboutDialog.h"
#include "platform/ProgramVersion.h"
#include "support/ProcessRunner.h"

namespace zerevuviv {
namespace {

// Labels are found by their position in what findChildren returns, so a label added to the box or
// moved within it shifts the indexes used here.
TEST(AboutDialog, ShowsNameVersionAndGenericCredits) {
  TAboutDialog box(nullptr);
  EXPECT_EQ(box.windowTitle(), "Author Information");
  QStringList lines;
  for (QLabel* label : box.findChildren<QLabel*>()) lines << label->text();
  // An assertion that ends the test, since with fewer labels lines[9] below would be read past the
  // end of the list.
  ASSERT_EQ(lines.size(), 13);
  const QString version = QString::fromUtf8(ProgramVersion);
  EXPECT_EQ(lines[0], "ZEREVUVIV DVI Previewer for Linux " + version);
  EXPECT_EQ(lines[1], "ZEREVUVIV DVI 显示程序 Linux 版 " + version);
  // Only the form of the line is checked, so the test passes whatever the day of the build; the
  // two dates are not compared with each other.
  EXPECT_TRUE(QRegularExpression("^Built 20\\d\\d-\\d\\d-\\d\\d / 编译日期 20\\d\\d-\\d\\d-\\d\\d$").match(lines[2]).hasMatch())
      << lines[2].toStdString();
  EXPECT_EQ(lines[3], "ZEREVUVIV developers");
  EXPECT_EQ(lines[9], "ZEREVUVIV 开发者");
  for (const QString& line : lines) EXPECT_FALSE(line.contains("Windows") || line.contains("VELORA")) << line.toStdString();
  auto* ok = box.findChild<QPushButton*>();
  EXPECT_EQ(ok->text(), "&OK");
  EXPECT_TRUE(ok->isDefault());
}

// --version says the same, in the language of the options, without a display.
TEST(AboutDialog, VersionOptionPrintsNameVersionAndBuildDate) {
  const std::string version = ProgramVersion, date = BuildDate;
  struct Case {
    std::vector<std::string> argv;
    std::string out;
  };
  const std::string bin = ZEREVUVIV_BIN_DIR;
  // The viewer answers in Chinese unless -e is given, while the renderer answers in English
  // without any option and puts its own name before the text.
  const Case cases[] = {
      {{bin + "/zerevuviv", "--version"}, "ZEREVUVIV DVI 显示程序 Linux 版 " + version + "\n编译日期 " + date + "\n"},
      {{bin + "/zerevuviv", "-e", "--version"}, "ZEREVUVIV DVI Previewer for Linux " + version + "\nBuilt " + date + "\n"},
      {{bin + "/zerevuviv-render", "--version"},
       "zerevuviv-render: ZEREVUVIV DVI Previewer for Linux " + version + "\nBuilt " + date + "\n"},
  };
  for (const Case& c : cases) {
    const test::ProcessResult run = test::RunProcess(c.argv, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// While a box is shown, a second request shows nothing; afterwards a box
// can be shown again. Enter and Escape both close it.
TEST(AboutDialog, OneBoxAtATime) {
  // Starts as true so that the check below fails when the timer's function never ran, not only
  // when a second box was shown.
  bool secondShown = true;
  int boxesSeen = 0;
  // Queued before Run, which returns only when its box is closed: the function runs from inside
  // the first box's event loop, asks for the second box there, and then presses Return so that the
  // outer Run can end.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    boxesSeen += box != nullptr;
    secondShown = TAboutDialog::Run(nullptr);
    if (box != nullptr) QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_TRUE(TAboutDialog::Run(nullptr));
  EXPECT_FALSE(secondShown);
  EXPECT_EQ(boxesSeen, 1);
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_TRUE(TAboutDialog::Run(nullptr));
}

}  // namespace
}  // namespace zerevuviv
