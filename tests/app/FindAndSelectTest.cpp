// Finding and selecting text in the viewer, driven with Qt Test's keys and
// mouse on the bundled sample: '/' opens the find bar, typing finds as it
// goes and turns to the page, the matches are marked, Enter and Shift+Enter
// step, Escape closes; keys typed into the bar stay there. Shift + left
// drag selects a line and Ctrl+Insert copies it, a double-click selects a
// word, a plain drag is still the ruler.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "frame/Commands.h"
#include "text/FindBar.h"
#include "text/TextFind.h"
#include "view/PageView.h"

namespace zerevuviv {
namespace {

std::string SamplePath() { return std::string(ZEREVUVIV_BIN_DIR) + "/../examples/sample.dvi"; }

class FindAndSelect : public ::testing::Test {
 protected:
  std::unique_ptr<test::TFrameFixture> Open(bool chinese) {
    auto frame = std::make_unique<test::TFrameFixture>(chinese, std::vector<std::string>{"-Z0.25", SamplePath()});
    frame->Window().resize(900, 900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->Window().View().Session().PageReady(); }));
    return frame;
  }

  static void Type(TMainWindow& window, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window.View();
    if (text.isEmpty())
      QTest::keyClick(target, key, modifiers);
    else {
      QTest::sendKeyEvent(QTest::Press, target, key, text, modifiers);
      QTest::sendKeyEvent(QTest::Release, target, key, text, modifiers);
    }
  }

  // Whether the view shows `colour` somewhere (a mark multiplied onto paper).
  static bool Shows(TMainWindow& window, QColor colour) {
    const QImage image = test::ViewImage(window);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  }

  // A point of the view (logical pixels) on font pixel (x, y) of the page.
  static QPoint ViewPoint(TPageView& view, double x, double y) {
    const TViewGeometry& g = view.Session().Geometry();
    const double zoom = view.Session().Zoom(), dpr = view.viewport()->devicePixelRatioF();
    return QPoint(int((x * zoom + g.OriginX() - double(g.ScrollPixelsX())) / dpr),
                  int((y * zoom + g.OriginY() - double(g.ScrollPixelsY())) / dpr));
  }
};

TEST_F(FindAndSelect, SlashAndAWordTurnToItsPageAndMarkIt) {
  auto frame = Open(false);
  TMainWindow& window = frame->Window();
  ASSERT_EQ(window.View().Session().PageIndex(), 0);
  Type(window, Qt::Key_Slash, "/");
  ASSERT_TRUE(window.FindBar().isVisible());
  QLineEdit* edit = window.FindBar().Edit();
  EXPECT_TRUE(edit->hasFocus());
  QTest::keyClicks(edit, "ligatures");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().Session().PageIndex() == 1; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Finder().Searching(); }, 10000));
  EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), "match 1 of 1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shows(window, QColor(255, 150, 40)); })) << "the current match is marked";

  // Keys typed into the bar are its own: '+' does not zoom.
  const double zoom = window.View().Zoom();
  Type(window, Qt::Key_Plus, "+");
  EXPECT_EQ(window.View().Zoom(), zoom);
  EXPECT_EQ(edit->text().toStdString(), "ligatures+");

  // A word on several pages: Enter goes on, Shift+Enter back, round the end.
  edit->clear();
  QTest::keyClicks(edit, "the");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Finder().Searching() && window.Finder().Current() >= 0; }, 10000));
  const int count = int(window.Finder().Matches().size());
  ASSERT_GT(count, 3);
  EXPECT_EQ(window.Finder().Matches()[std::size_t(window.Finder().Current())].page, 1) << "from the page shown on";
  const int first = window.Finder().Current();
  Type(window, Qt::Key_Return, "\r");
  EXPECT_EQ(window.Finder().Current(), (first + 1) % count);
  Type(window, Qt::Key_Return, "\r", Qt::ShiftModifier);
  Type(window, Qt::Key_F3, QString(), Qt::ShiftModifier);
  EXPECT_EQ(window.Finder().Current(), (first - 1 + count) % count);
  EXPECT_EQ(window.statusBar()->currentMessage().toStdString(),
            "match " + std::to_string((first - 1 + count) % count + 1) + " of " + std::to_string(count));
  EXPECT_EQ(window.View().Session().PageIndex(), window.Finder().Matches()[std::size_t(window.Finder().Current())].page);
  // Alt+Left goes back to where the search turned the page from.
  Type(window, Qt::Key_Escape, QString());
  EXPECT_FALSE(window.FindBar().isVisible());
  EXPECT_FALSE(Shows(window, QColor(255, 150, 40)));
}

TEST_F(FindAndSelect, ChineseTextIsFoundAndCountedInChinese) {
  auto frame = Open(true);
  TMainWindow& window = frame->Window();
  window.Dispatch(LanguageNumber(CmFind, true));
  QLineEdit* edit = window.FindBar().Edit();
  // As an input method hands over what was composed.
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf8("二级汉字"));
  QApplication::sendEvent(edit, &composed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Finder().Searching() && window.Finder().Current() >= 0; }, 10000));
  EXPECT_EQ(window.View().Session().PageIndex(), 3);
  EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), "第1处，共2处");
  QInputMethodEvent more;
  more.setCommitString(QString::fromUtf8("没有"));
  QApplication::sendEvent(edit, &more);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Finder().Searching(); }, 10000));
  EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), "找不到“二级汉字没有”");
}

TEST_F(FindAndSelect, ShiftDragSelectsALineAndCtrlInsertCopiesIt) {
  auto frame = Open(false);
  TMainWindow& window = frame->Window();
  TPageView& view = window.View();
  window.Dispatch(CmNextPage);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.Session().PageReady() && view.Session().PageIndex() == 1; }));
  const auto text = view.Text().ShownPage();
  ASSERT_TRUE(text);
  const TTextLine* line = nullptr;
  for (const TTextLine& l : text->page.lines)
    if (text->page.Text(l.first, l.end).rfind("Ordinary text", 0) == 0) line = &l;
  ASSERT_NE(line, nullptr);
  const std::string expected = text->page.Text(line->first, line->end);
  const double middle = (line->box.top + line->box.bottom) / 2.0;
  const QPoint from = ViewPoint(view, line->box.left + 2, middle), to = ViewPoint(view, line->box.right - 2, middle);

  QWidget* viewport = view.viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, from);  // the click that brings the window to the front
  QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, from);
  QTest::mouseMove(viewport, (from + to) / 2);
  QTest::mouseMove(viewport, to);
  EXPECT_FALSE(view.RulerShown()) << "Shift + drag is no ruler";
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, to);
  EXPECT_EQ(view.SelectedText(), expected);
  QApplication::clipboard()->clear();
  QTest::keyClick(&view, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
  EXPECT_EQ(view.Zoom(), 0.25) << "Ctrl+Insert is not Zoom out";
  EXPECT_TRUE(Shows(window, QColor(150, 190, 255))) << "the selection is marked";

  // A double-click selects a word; a plain drag is the ruler and selects nothing new.
  const TTextChar& second = text->page.chars[line->first + 9];  // in "text"
  const QPoint word = ViewPoint(view, (second.box.left + second.box.right) / 2.0, middle);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, word);
  EXPECT_EQ(view.SelectedText(), "text");
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  EXPECT_TRUE(view.RulerShown());
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, from);
  EXPECT_EQ(view.SelectedText(), "text");

  // Another page drops the selection.
  window.Dispatch(CmNextPage);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.Session().PageReady(); }));
  EXPECT_EQ(view.SelectedText(), "");
}

}  // namespace
}  // namespace zerevuviv
