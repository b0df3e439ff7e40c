// The about box: one English box in both languages, one at a time.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "dialogs/AboutDialog.h"

namespace zerevuviv {
namespace {

TEST(AboutDialog, ShowsNameVersionAndGenericCredits) {
  TAboutDialog box(nullptr);
  EXPECT_EQ(box.windowTitle(), "Author Information");
  QStringList lines;
  for (QLabel* label : box.findChildren<QLabel*>()) lines << label->text();
  ASSERT_EQ(lines.size(), 12);
  EXPECT_EQ(lines[0], "VELORA DVI Previewer for Windows, v1.2pl8");
  EXPECT_EQ(lines[1], "January, 1998");
  EXPECT_EQ(lines[2], "ZEREVUVIV developers");
  EXPECT_EQ(lines[8], "ZEREVUVIV 开发者");
  auto* ok = box.findChild<QPushButton*>();
  EXPECT_EQ(ok->text(), "&OK");
  EXPECT_TRUE(ok->isDefault());
}

// While a box is shown, a second request shows nothing; afterwards a box
// can be shown again. Enter and Escape both close it.
TEST(AboutDialog, OneBoxAtATime) {
  bool secondShown = true;
  int boxesSeen = 0;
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
