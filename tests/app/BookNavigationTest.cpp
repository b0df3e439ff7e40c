// Paging through the benchmark's 305-page book with the keys and the wheel
// as a reader does: the last page and back, the wheel from the foot of
// page 1 onto page 2, the status bar saying where the reader is.
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "support/PkTree.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "view/PageView.h"

namespace zerevuviv {
namespace {

void Wheel(TPageView& view, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF at = view.viewport()->rect().center();
  QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &event);
}

TEST(BookNavigation, CtrlEndAltLeftAndTheWheelOverThePageEdge) {
  TempDir dir;
  const std::string source = ZEREVUVIV_SOURCE_DIR;
  const test::ProcessResult book = test::RunProcess({"bash", source + "/bench/make-book", dir.Path()});
  ASSERT_EQ(book.exitCode, 0) << book.out << book.err;
  const std::string bin = ZEREVUVIV_BIN_DIR;
  // The fonts first, in a tree of the test's own, so that the viewer opens
  // the book without the generator.
  const std::string pkTemplate = test::PrivatePkTree(dir.Path());
  const test::ProcessResult fonts =
      test::RunProcess({bin + "/makepk", "-E", "-Q", "-P" + pkTemplate, dir.File("book.dvi")});
  ASSERT_EQ(fonts.exitCode, 0) << fonts.out << fonts.err;

  test::TFrameFixture frame(false, {"-Z0.2", "-P" + pkTemplate, dir.File("book.dvi")});
  TMainWindow& window = frame.Window();
  TPageView& view = window.View();
  view.setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.HasDocument(); }, 60000));
  EXPECT_EQ(window.PageStatus()->text(), "Page 1 of 305");
  EXPECT_EQ(window.ZoomStatus()->text(), "20%");

  QTest::keyClick(&view, Qt::Key_PageDown);
  QTest::keyClick(&view, Qt::Key_PageDown);
  EXPECT_EQ(window.PageStatus()->text(), "Page 3 of 305");
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(view.Session().PageIndex(), 304);
  EXPECT_EQ(window.PageStatus()->text(), "Page 305 of 305");
  QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(window.PageStatus()->text(), "Page 3 of 305");
  QTest::keyClick(&view, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(window.PageStatus()->text(), "Page 305 of 305");
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(window.PageStatus()->text(), "Page 1 of 305");

  // The wheel down to the foot of page 1, and one notch more.
  QScrollBar* down = view.verticalScrollBar();
  ASSERT_GT(down->maximum(), 0);
  for (int notch = 0; notch < 100 && down->value() < down->maximum(); ++notch) Wheel(view, -120);
  EXPECT_EQ(down->value(), down->maximum());
  EXPECT_EQ(view.Session().PageIndex(), 0);
  Wheel(view, -120);
  EXPECT_EQ(window.PageStatus()->text(), "Page 2 of 305");
  EXPECT_EQ(down->value(), 0);
  Wheel(view, 120);
  EXPECT_EQ(window.PageStatus()->text(), "Page 1 of 305");
  EXPECT_EQ(down->value(), down->maximum());

  // Ctrl+wheel zooms in, the status bar follows.
  Wheel(view, 120, Qt::ControlModifier);
  EXPECT_EQ(window.ZoomStatus()->text(), "24%");
}

}  // namespace
}  // namespace zerevuviv
