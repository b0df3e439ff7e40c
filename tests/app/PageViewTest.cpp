// The page view driving the session through the real widget: keys and menus
// on a document, enabling, captions, the fit to the window, the reload by the
// file watcher and the focus, and the start-up document.
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "core/session/SessionFixture.h"
#include "frame/Commands.h"
#include "frame/Resources.h"
#include "view/PageView.h"

namespace zerevuviv {
namespace {

class PageViewTest : public SessionFixture {
 protected:
  // A frame in one language whose fonts are this test's, with more options.
  std::unique_ptr<test::TFrameFixture> Frame(bool chinese, std::vector<std::string> arguments = {}) {
    arguments.push_back("-P" + dir.Path() + "/PIXEL/DPI$d");
    arguments.push_back("-I" + dir.Path() + "/HZFONTS");
    auto frame = std::make_unique<test::TFrameFixture>(chinese, arguments);
    frame->Window().View().setFocus();
    return frame;
  }
  static void Key(TMainWindow& window, Qt::Key key, const QString& text = QString()) {
    QTest::sendKeyEvent(QTest::Click, &window.View(), key, text, Qt::NoModifier);
  }
  static int Page(TMainWindow& window) { return window.View().Session().PageIndex(); }
  // Opens the three pages of doc.dvi at 1:1, goes to the second and moves
  // down and right; the scroll bars' values come back in x and y.
  std::unique_ptr<test::TFrameFixture> ShowMovedSecondPage(int& x, int& y) {
    WriteDocument(Document({1, 2, 3}));
    auto frame = Frame(false, {"-Z1", DocumentPath()});
    TMainWindow& window = frame->Window();
    window.resize(600, 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }));
    Key(window, Qt::Key_PageDown);
    Key(window, Qt::Key_Down);
    Key(window, Qt::Key_Right);
    x = window.View().horizontalScrollBar()->value();
    y = window.View().verticalScrollBar()->value();
    EXPECT_GT(x, 0);
    EXPECT_GT(y, 0);
    return frame;
  }
};

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<int> EnabledMenuCommands(TMainWindow& window) {
  for (QMenu* menu : window.Menus()) QMetaObject::invokeMethod(menu, "aboutToShow");
  std::vector<int> enabled;
  for (int command = 100; command < 170; ++command)
    if (QAction* action = window.MenuAction(command); action && action->isEnabled()) enabled.push_back(command);
  return enabled;
}

TEST_F(PageViewTest, WithADocumentEveryCommandButHelpIsEnabledUntilItCloses) {
  WriteDocument(Document({1, 2, 3}));
  auto frame = Frame(false);
  TMainWindow& window = frame->Window();
  window.View().OpenFile(DocumentPath());
  ASSERT_TRUE(window.View().HasDocument()) << (frame->Boxes().empty() ? "" : frame->Boxes().back().text);
  std::vector<int> all;
  for (int command = 100; command < 170; ++command)
    if (window.MenuAction(command) && command != CmHelp) all.push_back(command);
  EXPECT_EQ(EnabledMenuCommands(window), all);
  for (int command = 100; command < 170; ++command)
    if (QAction* button = window.ButtonAction(command)) EXPECT_TRUE(button->isEnabled()) << command;

  QTest::keyClick(&window.View(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(window.View().HasDocument());
  EXPECT_EQ(EnabledMenuCommands(window), (std::vector<int>{CmOpen, CmOptions, CmTrueTypeFonts, CmQuit, CmAbout}));
  EXPECT_FALSE(window.ButtonAction(CmNextPage)->isEnabled());
  EXPECT_EQ(window.windowTitle().toStdString(), ProgramTitle(false));
}

// Page Down and Page Up skip the pages the filter leaves out; the caption
// follows the TeX number of the page shown, in the language of the frame.
TEST_F(PageViewTest, PageKeysFollowTheFilterAndTheCaptionNamesThePage) {
  WriteDocument(Document({1, 2, 3, 4, 5}));
  struct Case {
    bool chinese;
    std::vector<std::string> filter;
    std::vector<int> afterEachPageDown;  // page indexes, from the first shown page
    std::string lastCaption;
  };
  const std::vector<Case> cases = {
      {false, {}, {0, 1, 2, 3, 4, 4}, "doc.dvi - Page 5"},
      {true, {"-U1"}, {0, 2, 4, 4}, "doc.dvi - 第5页"},
      {false, {"-U2"}, {1, 3, 3}, "doc.dvi - Page 4"},
      {true, {"-N2:3"}, {1, 2, 2}, "doc.dvi - 第3页"},
      {false, {"-N2;5", "-V1"}, {1, 4, 4}, "doc.dvi - Page 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.empty() ? "all pages" : c.filter.front());
    std::vector<std::string> arguments = c.filter;
    arguments.push_back(DocumentPath());
    auto frame = Frame(c.chinese, arguments);
    TMainWindow& window = frame->Window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); })) << frame->Boxes().size();
    std::vector<int> pages{Page(window)};
    for (std::size_t k = 1; k < c.afterEachPageDown.size(); ++k) {
      Key(window, Qt::Key_PageDown);
      pages.push_back(Page(window));
    }
    EXPECT_EQ(pages, c.afterEachPageDown);
    EXPECT_EQ(window.windowTitle().toStdString(), c.lastCaption);
    for (std::size_t k = 1; k < c.afterEachPageDown.size(); ++k) Key(window, Qt::Key_PageUp);
    EXPECT_EQ(Page(window), c.afterEachPageDown.front());
    EXPECT_TRUE(frame->Boxes().empty());
  }
}

// The caption names the file without its directory, after the last "\\",
// "/" or ":" (names that other systems wrote may hold either).
TEST_F(PageViewTest, TheCaptionNamesTheFileWithoutItsDirectory) {
  struct Case {
    const char* file;
    bool chinese;
    std::string caption;
  };
  const std::vector<Case> cases = {
      {"C:\\TEX\\doc.dvi", false, "doc.dvi - Page 3"},
      {"C:\\TEX\\doc.dvi", true, "doc.dvi - 第3页"},
      {"C:paper.dvi", false, "paper.dvi - Page 3"},
      {"plain.dvi", true, "plain.dvi - 第3页"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write(c.file, Document({3, 4}));
    auto frame = Frame(c.chinese, {path});
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Window().View().HasDocument(); }));
    EXPECT_EQ(frame->Window().windowTitle().toStdString(), c.caption);
  }
}

// The page's width at zoom 1 in font pixels: the postamble's u (DVI units,
// TeX's 2^-16 pt) at 600 dpi; the margins 1 cm each.
constexpr double PageWidthAtOne = 26362526.0 / 65536 / 72.27 * 600;
constexpr double PageHeightAtOne = 43725786.0 / 65536 / 72.27 * 600;
constexpr double MarginAtOne = 600 / 2.54;

TEST_F(PageViewTest, FitToWindowFillsTheWindowInBothDirectionsOneScrolling) {
  WriteDocument(Document({1}));
  struct Case {
    const char* what;
    QSize window;
    bool widthFits;
  };
  const std::vector<Case> cases = {
      {"wide and low", QSize(900, 400), true},
      {"narrow and high", QSize(400, 900), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto frame = Frame(false, {DocumentPath()});
    TMainWindow& window = frame->Window();
    window.resize(c.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }));
    QApplication::processEvents();
    Key(window, Qt::Key_0, "0");
    const QSize client = window.View().ClientSize();
    const double expected = c.widthFits ? client.width() / (2 * MarginAtOne + PageWidthAtOne + 20)
                                        : client.height() / (2 * MarginAtOne + PageHeightAtOne + 20);
    EXPECT_NEAR(window.View().Zoom(), expected, 1e-9);
    const TViewGeometry& g = window.View().Session().Geometry();
    if (c.widthFits) {
      EXPECT_NEAR(double(g.PictureWidth()), client.width() - 20 * expected, 2.0);  // the rounded margins count twice
      EXPECT_EQ(window.View().horizontalScrollBar()->maximum(), 0);
      EXPECT_GT(window.View().verticalScrollBar()->maximum(), 0);
    } else {
      EXPECT_NEAR(double(g.PictureHeight()), client.height() - 20 * expected, 2.0);
      EXPECT_EQ(window.View().verticalScrollBar()->maximum(), 0);
      EXPECT_GT(window.View().horizontalScrollBar()->maximum(), 0);
    }
    // Ctrl+F does the same; "1" then zooms to 1:1 and a second "1" changes nothing.
    QTest::keyClick(&window.View(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_NEAR(window.View().Zoom(), expected, 1e-9);
    Key(window, Qt::Key_1, "1");
    EXPECT_EQ(window.View().Zoom(), 1.0);
    Key(window, Qt::Key_Plus, "+");
    EXPECT_EQ(window.View().Zoom(), 1.0);
  }
}

// The arrows move half a window, in whole units, and the scroll bars show it;
// Home and End go to the corners.
TEST_F(PageViewTest, ViewportKeysMoveTheScrollBars) {
  WriteDocument(Document({1}));
  auto frame = Frame(false, {"-Z1", DocumentPath()});
  TMainWindow& window = frame->Window();
  window.resize(700, 600);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }));
  QApplication::processEvents();
  const TViewGeometry& g = window.View().Session().Geometry();
  QScrollBar* h = window.View().horizontalScrollBar();
  QScrollBar* v = window.View().verticalScrollBar();
  EXPECT_EQ(h->maximum(), g.RangeX());
  Key(window, Qt::Key_Right);
  Key(window, Qt::Key_Down);
  const int stepX = (g.ClientWidth() / 2) / g.UnitX(), stepY = (g.ClientHeight() / 2) / g.UnitY();
  EXPECT_EQ(h->value(), stepX);
  EXPECT_EQ(v->value(), stepY);
  Key(window, Qt::Key_End);
  EXPECT_EQ(h->value(), g.RangeX());
  EXPECT_EQ(v->value(), g.RangeY());
  Key(window, Qt::Key_Left);
  EXPECT_EQ(h->value(), g.RangeX() - stepX);
  Key(window, Qt::Key_Home);
  EXPECT_EQ(h->value(), 0);
  EXPECT_EQ(v->value(), 0);
  // Moving a scroll bar by hand moves the session's position too.
  v->setValue(3);
  EXPECT_EQ(g.ScrollY(), 3);
}

// The middle button, and the left one while Space is held, drag the page as
// a hand (no ruler); the fit modes follow later window sizes.
TEST_F(PageViewTest, TheHandDragsThePageAndFitModesFollowTheWindow) {
  WriteDocument(Document({1}));
  auto frame = Frame(false, {"-Z1", DocumentPath()});
  TMainWindow& window = frame->Window();
  window.resize(700, 600);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }));
  QApplication::processEvents();
  const TViewGeometry& g = window.View().Session().Geometry();
  QWidget* client = window.View().viewport();
  const double dpr = client->devicePixelRatioF();
  struct Drag {
    const char* what;
    Qt::MouseButton button;
    bool space;
  };
  for (const Drag& d : {Drag{"middle button", Qt::MiddleButton, false}, Drag{"Space + left", Qt::LeftButton, true}}) {
    SCOPED_TRACE(d.what);
    window.View().Session().ScrollTo(0, 0);
    if (d.space) QTest::keyPress(&window.View(), Qt::Key_Space);
    QTest::mousePress(client, d.button, {}, QPoint(300, 300));
    QMouseEvent move(QEvent::MouseMove, QPointF(180, 230), client->mapToGlobal(QPointF(180, 230)), Qt::NoButton,
                     d.button, Qt::NoModifier);
    QApplication::sendEvent(client, &move);
    EXPECT_FALSE(window.View().RulerShown());
    EXPECT_NEAR(double(g.ScrollPixelsX()), 120 * dpr, g.UnitX() / 2.0 + 1);
    EXPECT_NEAR(double(g.ScrollPixelsY()), 70 * dpr, g.UnitY() / 2.0 + 1);
    QTest::mouseRelease(client, d.button, {}, QPoint(180, 230));
    if (d.space) QTest::keyRelease(&window.View(), Qt::Key_Space);
    EXPECT_EQ(window.View().horizontalScrollBar()->value(), g.ScrollX());
  }
  // Without Space the left button is the ruler's again.
  QTest::mousePress(client, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_TRUE(window.View().RulerShown());
  QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(300, 300));

  Key(window, Qt::Key_W, "w");
  EXPECT_EQ(window.View().horizontalScrollBar()->maximum(), 0);
  const double wide = window.View().Zoom();
  window.resize(500, 600);
  QApplication::processEvents();
  EXPECT_LT(window.View().Zoom(), wide);
  EXPECT_EQ(window.View().horizontalScrollBar()->maximum(), 0);
  Key(window, Qt::Key_F, "f");
  EXPECT_EQ(window.View().verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(window.View().horizontalScrollBar()->maximum(), 0);
}

// A document opened again shows the page, zoom and position it was left at;
// pages chosen on the command line open as chosen.
TEST_F(PageViewTest, ADocumentOpensAgainWhereItWasLeft) {
  WriteDocument(Document({1, 2, 3, 4}));
  auto frame = Frame(false, {DocumentPath()});
  TMainWindow& window = frame->Window();
  window.resize(600, 500);
  TPageView& view = window.View();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.HasDocument(); }));
  view.Session().ZoomOneTo(2);
  view.Session().GoToPage(2);
  Key(window, Qt::Key_Down);
  const int y = view.verticalScrollBar()->value();
  ASSERT_GT(y, 0);
  view.UnloadDocument();  // Close
  view.Session().ZoomOneTo(5);
  view.OpenFile(DocumentPath());
  EXPECT_EQ(Page(window), 2);
  EXPECT_EQ(view.Zoom(), 0.5);
  EXPECT_EQ(view.verticalScrollBar()->value(), y);
  view.OpenFile(dir.Write("other.dvi", Document({1, 2})));
  EXPECT_EQ(Page(window), 0) << "another document";
  view.OpenFile(DocumentPath());
  EXPECT_EQ(Page(window), 2);
  const std::string places = std::string(qgetenv("XDG_STATE_HOME")) + "/zerevuviv/places";
  ASSERT_TRUE(std::filesystem::exists(places));
  view.UnloadDocument();
  const std::string kept = dir.Write("places", ReadWhole(places));
  frame.reset();

  // Pages chosen on the command line win; without them the place comes back.
  for (bool chosen : {true, false}) {
    std::vector<std::string> arguments = {DocumentPath()};
    if (chosen) arguments.push_back("-N1:2");
    auto again = Frame(false, arguments);
    std::filesystem::create_directories(std::string(qgetenv("XDG_STATE_HOME")) + "/zerevuviv");
    std::filesystem::copy_file(kept, std::string(qgetenv("XDG_STATE_HOME")) + "/zerevuviv/places");
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->Window().View().HasDocument(); }));
    EXPECT_EQ(Page(again->Window()), chosen ? 0 : 2);
  }
}

// TeX deletes the file and writes it anew while the viewer is in the
// background: the watcher reloads it, the page and the scroll position stay.
TEST_F(PageViewTest, ARewriteInTheBackgroundIsShownAtTheSamePageAndPosition) {
  int x = 0, y = 0;
  auto frame = ShowMovedSecondPage(x, y);
  TMainWindow& window = frame->Window();

  ASSERT_EQ(std::remove(DocumentPath().c_str()), 0);
  QTest::qWait(2 * TDocumentWatcher::SettleMs);
  dir.Write("doc.dvi", Document({1, 2, 3, 4}, {TFontOnPage{"cmr10", {'B', 'A'}}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().Session().Document().File.PageCount == 4; }, 5000));
  EXPECT_EQ(Page(window), 1);
  EXPECT_EQ(window.View().horizontalScrollBar()->value(), x);
  EXPECT_EQ(window.View().verticalScrollBar()->value(), y);
  EXPECT_TRUE(frame->Boxes().empty());

  // And once more: the watcher follows the new file. Only the font that is
  // new is read: cmr10's file is gone, its glyphs are taken over.
  ASSERT_EQ(std::remove(dir.File("PIXEL/DPI600/cmr10.PK").c_str()), 0);
  WritePk("cmbx10", {'C'});
  dir.Write("doc.dvi", Document({1, 2, 3, 4, 5}, {TFontOnPage{"cmr10", {'B', 'A'}}, TFontOnPage{"cmbx10", {'C'}}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().Session().Document().File.PageCount == 5; }, 5000));
  EXPECT_EQ(Page(window), 1);
  EXPECT_EQ(window.View().verticalScrollBar()->value(), y);
  EXPECT_TRUE(frame->Boxes().empty()) << frame->Boxes().front().text;
}

// TeX makes the pages smaller while the view stands at their bottom right:
// the watcher's reload puts both scroll bars at their new ends.
TEST_F(PageViewTest, AReloadToSmallerPagesClampsTheScrollBars) {
  int x = 0, y = 0;
  auto frame = ShowMovedSecondPage(x, y);
  TMainWindow& window = frame->Window();
  QScrollBar* h = window.View().horizontalScrollBar();
  QScrollBar* v = window.View().verticalScrollBar();
  Key(window, Qt::Key_End);
  const int oldRangeX = h->maximum(), oldRangeY = v->maximum();
  ASSERT_EQ(h->value(), oldRangeX);
  ASSERT_EQ(v->value(), oldRangeY);

  WriteDocument(HalfSizeDocument(3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->maximum() < oldRangeY; }, 5000));
  EXPECT_EQ(Page(window), 1);
  EXPECT_LT(h->maximum(), oldRangeX);
  EXPECT_EQ(h->value(), h->maximum());
  EXPECT_EQ(v->value(), v->maximum());
  EXPECT_EQ(window.View().Session().Geometry().ScrollX(), h->value());
  EXPECT_EQ(window.View().Session().Geometry().ScrollY(), v->value());
  EXPECT_TRUE(frame->Boxes().empty());
}

// A page key pressed while TeX is still writing the file: the page stays,
// unchanged and without a box; once the file is whole the key turns to the
// next page of the new version.
TEST_F(PageViewTest, APageKeyWhileTheFileIsBeingWrittenKeepsThePage) {
  WriteDocument(Document({1, 2, 3}));
  auto frame = Frame(false, {DocumentPath()});
  TMainWindow& window = frame->Window();
  window.View().SetStaysBrokenMs(5000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }));
  QApplication::processEvents();
  const QImage before = test::ViewImage(window);

  const std::vector<std::uint8_t> second = Document({1, 2, 3, 4}, {TFontOnPage{"cmr10", {'B', 'A'}}});
  dir.Write("doc.dvi", std::vector<std::uint8_t>(second.begin(), second.begin() + std::ptrdiff_t(second.size() / 2)));
  Key(window, Qt::Key_PageDown);
  QApplication::processEvents();
  EXPECT_EQ(Page(window), 0);
  EXPECT_TRUE(window.View().HasDocument());
  EXPECT_EQ(window.View().Session().Document().File.PageCount, 3);
  EXPECT_EQ(test::ViewImage(window), before);
  EXPECT_TRUE(frame->Boxes().empty());

  dir.Write("doc.dvi", second);
  Key(window, Qt::Key_PageDown);
  EXPECT_EQ(Page(window), 1);
  EXPECT_EQ(window.View().Session().Document().File.PageCount, 4);
  EXPECT_TRUE(frame->Boxes().empty()) << frame->Boxes().front().text;
}

// Waiting for a good version, the menus offer Close besides what needs no
// document; Close chosen from the File menu ends the waiting, and the next
// good version is not shown.
TEST_F(PageViewTest, WhileAwaitingAGoodVersionTheMenusOfferClose) {
  WriteDocument(Document({1, 2, 3}));
  auto frame = Frame(false, {DocumentPath()});
  TMainWindow& window = frame->Window();
  window.View().SetStaysBrokenMs(300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }));
  std::vector<std::uint8_t> broken = Document({1, 2, 3});
  broken.resize(broken.size() - 30);
  WriteDocument(broken);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Boxes().empty(); }, 5000));
  ASSERT_FALSE(window.View().HasDocument());
  ASSERT_TRUE(window.View().Session().AwaitingGoodVersion());
  const std::vector<int> awaiting = EnabledMenuCommands(window);

  window.MenuAction(CmClose)->trigger();
  EXPECT_FALSE(window.View().Session().AwaitingGoodVersion());
  std::vector<int> closed = EnabledMenuCommands(window);
  EXPECT_EQ(std::count(closed.begin(), closed.end(), int(CmClose)), 0);
  closed.push_back(CmClose);
  std::sort(closed.begin(), closed.end());
  EXPECT_EQ(awaiting, closed);
  WriteDocument(Document({1, 2, 3}));
  QTest::qWait(3 * TDocumentWatcher::SettleMs + 300);
  EXPECT_FALSE(window.View().HasDocument());
  EXPECT_EQ(frame->Boxes().size(), 1u);
}

// While TeX is still writing, the last good page stays on the screen, pixel
// for pixel, without a box; the finished file is then shown. A file that
// stays unfinished is reported and leaves the grey view.
TEST_F(PageViewTest, AFileBeingWrittenKeepsThePageUntilItIsWholeOrStaysBroken) {
  const std::vector<std::uint8_t> first = Document({1, 2, 3});
  WriteDocument(first);
  auto frame = Frame(false, {DocumentPath()});
  TMainWindow& window = frame->Window();
  window.View().SetStaysBrokenMs(1500);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }));
  const QImage before = test::ViewImage(window);

  const std::vector<std::uint8_t> second = Document({1, 2, 3, 4}, {TFontOnPage{"cmr10", {'B', 'A'}}});
  dir.Write("doc.dvi", std::vector<std::uint8_t>(second.begin(), second.begin() + std::ptrdiff_t(second.size() / 2)));
  QTest::qWait(3 * TDocumentWatcher::SettleMs);
  QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(&window.View(), &focus);
  EXPECT_TRUE(window.View().HasDocument());
  EXPECT_EQ(window.View().Session().Document().File.PageCount, 3);
  EXPECT_EQ(test::ViewImage(window), before);
  EXPECT_TRUE(frame->Boxes().empty());

  dir.Write("doc.dvi", second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().Session().Document().File.PageCount == 4; }, 5000));
  EXPECT_NE(test::ViewImage(window), before);
  EXPECT_TRUE(frame->Boxes().empty());

  dir.Write("doc.dvi", std::vector<std::uint8_t>(first.begin(), first.begin() + 100));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Boxes().empty(); }, 5000));
  EXPECT_FALSE(window.View().HasDocument());
  EXPECT_EQ(frame->Boxes().back().caption, "Error message");
  EXPECT_EQ(test::ViewImage(window).pixel(10, 10), qRgb(128, 128, 128));
}

// latex stopped by an error leaves a broken file: one box, the grey view and
// a line in the status bar. The viewer keeps watching the name; focus and
// further broken versions bring no box, and the fixed document, once latex
// has run again, is shown by itself at the page and position it had.
TEST_F(PageViewTest, AfterAFailedReloadTheFixedDocumentIsShownAgainByItself) {
  int x = 0, y = 0;
  auto frame = ShowMovedSecondPage(x, y);
  TMainWindow& window = frame->Window();
  window.View().SetStaysBrokenMs(300);

  std::vector<std::uint8_t> broken = Document({1, 2, 3});
  broken.resize(broken.size() - 30);
  WriteDocument(broken);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Boxes().empty(); }, 5000));
  EXPECT_FALSE(window.View().HasDocument());
  EXPECT_EQ(frame->Boxes().back().caption, "Error message");
  const QString notice = window.ReloadNotice()->text();
  EXPECT_TRUE(notice.startsWith("doc.dvi could not be read")) << notice.toStdString();
  EXPECT_TRUE(window.ReloadNotice()->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(test::ViewImage(window).pixel(10, 10), qRgb(128, 128, 128));

  QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(&window.View(), &focus);
  // Another broken version, whole on the outside with a page that cannot be
  // read: the watcher reads it, quietly.
  const std::vector<std::uint8_t> badPage = DocumentWithUnreadablePage(3, 2);
  WriteDocument(badPage);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.ReloadNotice()->text() != notice; }, 5000));
  QApplication::sendEvent(&window.View(), &focus);
  EXPECT_EQ(frame->Boxes().size(), 1u) << frame->Boxes().back().text;
  EXPECT_FALSE(window.View().HasDocument());
  EXPECT_TRUE(window.ReloadNotice()->text().startsWith("doc.dvi could not be read"));

  // Only the watcher can show this one.
  WriteDocument(Document({1, 2, 3}, {TFontOnPage{"cmr10", {'B', 'A'}}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }, 5000));
  EXPECT_EQ(Page(window), 1);
  EXPECT_EQ(window.View().horizontalScrollBar()->value(), x);
  EXPECT_EQ(window.View().verticalScrollBar()->value(), y);
  EXPECT_EQ(window.ReloadNotice()->text(), "");
  EXPECT_EQ(window.windowTitle().toStdString(), "doc.dvi - Page 2");
  EXPECT_TRUE(window.ButtonAction(CmNextPage)->isEnabled());
  EXPECT_EQ(frame->Boxes().size(), 1u);

  // Close, enabled while the viewer waits, ends the waiting.
  WriteDocument(badPage);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Boxes().size() == 2; }, 5000));
  EXPECT_TRUE(window.MenuAction(CmClose)->isEnabled());
  EXPECT_FALSE(window.MenuAction(CmNextPage)->isEnabled());
  QTest::keyClick(&window.View(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(window.ReloadNotice()->text(), "");
  EXPECT_FALSE(window.MenuAction(CmClose)->isEnabled());
  WriteDocument(Document({1, 2, 3}));
  QTest::qWait(3 * TDocumentWatcher::SettleMs + 300);
  QApplication::sendEvent(&window.View(), &focus);
  EXPECT_FALSE(window.View().HasDocument());
}

// A reload that stops at a question (a Chinese character code the fonts do
// not have) leaves the last picture on the screen while the box waits: the
// paints under the box show the page, not blank paper.
TEST_F(PageViewTest, PaintsUnderABoxOfAReloadShowThePageShownBefore) {
  WriteDocument(Document({1, 2}));
  auto frame = std::make_unique<test::TFrameFixture>(
      false, std::vector<std::string>{"-P" + dir.Path() + "/PIXEL/DPI$d", "-I" + dir.Path() + "/HZFONTS", "-Z0.5",
                                      DocumentPath()},
      test::BuildProgramPath(), "invalid Chinese character");
  TMainWindow& window = frame->Window();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }));
  QApplication::processEvents();
  const QImage before = test::ViewImage(window);

  // The same pages, the first with a pair of codes outside GB2312's rows
  // (and no outline font is needed).
  dir.Write("HZFONTS/ccfonts.def", std::string());
  DviWriter w;
  w.Preamble();
  for (std::int32_t page : {1, 2}) {
    w.BeginPage({page});
    if (page == 1) {
      w.FontDef(0, "cmr10", 0, 655360, 655360);
      w.FontDef(1, "ccfnt10", 10u << 20, 655360, 655360);
      w.FontNum(1).SetChar(120).SetChar(33);
    }
    w.FontNum(0).SetChar('A');
    w.EndPage();
  }
  w.Postamble();
  w.FontDef(0, "cmr10", 0, 655360, 655360);
  w.FontDef(1, "ccfnt10", 10u << 20, 655360, 655360);
  w.PostPost();

  QImage underTheBox;
  QTimer lookForTheBox;
  lookForTheBox.setInterval(10);
  QObject::connect(&lookForTheBox, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // The prescan asks, and the page's reading asks again.
    if (underTheBox.isNull()) underTheBox = test::ViewImage(window);
    box->button(QMessageBox::Yes)->click();
  });
  lookForTheBox.start();
  WriteDocument(w.Bytes());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !underTheBox.isNull(); }, 5000));
  EXPECT_EQ(underTheBox, before);
  const auto reloaded = [&] {
    return window.View().Session().DocumentStamp().file.length == std::int64_t(w.Bytes().size());
  };
  ASSERT_TRUE(QTest::qWaitFor(reloaded, 5000)) << frame->Boxes().back().text;
  EXPECT_TRUE(window.View().HasDocument());
  EXPECT_EQ(frame->Boxes().size(), 2u);
}

TEST_F(PageViewTest, AStartDocumentWithoutSelectedPagesOrUnreadableLeavesTheGreyView) {
  WriteDocument(Document({1, 2}));
  const std::string broken = dir.Write("broken.dvi", std::string("not a DVI file"));
  struct Case {
    bool chinese;
    std::vector<std::string> arguments;
    std::string caption, text;
  };
  const std::vector<Case> cases = {
      {false, {"-N7", DocumentPath()}, "", "No page selected"},
      {true, {"-N7", DocumentPath()}, "", "没有选中的页号"},
      {false, {broken}, "Error message", ""},
      {true, {broken}, "错误信息", ""},
  };
  for (const Case& c : cases) {
    auto frame = Frame(c.chinese, c.arguments);
    TMainWindow& window = frame->Window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Boxes().empty(); }));
    EXPECT_EQ(frame->Boxes().front().caption, c.caption);
    EXPECT_EQ(frame->Boxes().front().icon, QMessageBox::Information);
    if (!c.text.empty()) EXPECT_EQ(frame->Boxes().front().text, c.text);
    EXPECT_FALSE(window.View().HasDocument());
    QApplication::processEvents();
    EXPECT_EQ(test::ViewImage(window).pixel(20, 20), qRgb(128, 128, 128));
    EXPECT_EQ(window.windowTitle().toStdString(), ProgramTitle(c.chinese));
  }
  // A damaged font file: its box, and the grey view.
  dir.Write("PIXEL/DPI600/cmr10.PK", std::string("\xf7\x59 not a PK file at all"));
  auto frame = Frame(false, {DocumentPath()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Boxes().empty(); }));
  EXPECT_EQ(frame->Boxes().front().caption, "Error message");
  EXPECT_NE(frame->Boxes().front().text.find("cmr10"), std::string::npos) << frame->Boxes().front().text;
  EXPECT_FALSE(frame->Window().View().HasDocument());
  QApplication::processEvents();
  EXPECT_EQ(test::ViewImage(frame->Window()).pixel(20, 20), qRgb(128, 128, 128));
}

// Ctrl+O: the open dialog of the frame's language, starting in the folder of
// the command line's document; the chosen file opens with all its pages.
TEST_F(PageViewTest, TheOpenDialogOpensTheChosenFileWithAllItsPages) {
  WriteDocument(Document({1, 2, 3}));
  const std::string other = dir.Write("sub/other.dvi", Document({7, 8}));
  for (bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    auto frame = Frame(chinese, {"-N3", DocumentPath()});
    TMainWindow& window = frame->Window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }));
    EXPECT_EQ(Page(window), 2);
    frame->ChooseFile(other);
    QTest::keyClick(&window.View(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(frame->FileDialogs().size(), 1u);
    const auto& dialog = frame->FileDialogs().front();
    EXPECT_EQ(dialog.title, chinese ? "打开DVI文件" : "Open DVI file");
    EXPECT_EQ(dialog.directory, dir.Path());
    EXPECT_EQ(dialog.filters, (std::vector<std::string>{"DVI/DBA (*.dvi *.dba *.DVI *.DBA)",
                                                        "DVI files (*.dvi *.DVI)", "DVI-BMF arch. (*.dba *.DBA)",
                                                        "All files (*)"}));
    EXPECT_EQ(dialog.labels, chinese ? (std::vector<std::string>{"查找范围:", "文件名(&N):", "文件类型(&T):", "打开(&O)", "放弃(&C)"})
                                     : (std::vector<std::string>{"Look in:", "File &name:", "Files of &type:", "&Open", "&Cancel"}));
    ASSERT_TRUE(window.View().HasDocument()) << (frame->Boxes().empty() ? "" : frame->Boxes().back().text);
    EXPECT_EQ(window.View().Session().DocumentName().value_or(""), other);
    EXPECT_EQ(Page(window), 0);
    Key(window, Qt::Key_PageDown);
    EXPECT_EQ(Page(window), 1) << "the command line's -N3 no longer holds";
    EXPECT_EQ(window.windowTitle().toStdString(), chinese ? "other.dvi - 第8页" : "other.dvi - Page 8");
  }
}

}  // namespace
}  // namespace zerevuviv
