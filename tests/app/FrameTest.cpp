// The frame: menus, command numbers, hints, enabling, keys and captions in
// both languages.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "frame/Commands.h"
#include "frame/Resources.h"
#include "platform/ProgramVersion.h"
#include "view/PageView.h"

namespace zerevuviv {
namespace {

using test::TFrameFixture;

// One menu as the user reads it: its title, then "text=number" per item and
// "-" per separator.
using TMenuText = std::vector<std::string>;

// Flattens the menus in the order the window hands them out, so a test can compare texts, order
// and numbers in one step. The title is put at index 0, and an item such as Open becomes
// "&Open...\tCtrl+o=101", with the tab and the shortcut text kept. Separators are told apart first
// because they are written as "-" with no number; an item whose data was not set would read "=0"
// and fail the comparison.
std::vector<TMenuText> MenusShown(TMainWindow& window) {
  std::vector<TMenuText> menus;
  for (QMenu* menu : window.Menus()) {
    TMenuText shown{menu->title().toStdString()};
    for (QAction* action : menu->actions())
      shown.push_back(action->isSeparator() ? "-"
                                            : action->text().toStdString() + "=" +
                                                  std::to_string(action->data().toInt()));
    menus.push_back(shown);
  }
  return menus;
}

// The English menus in the form MenusShown gives them. Texts and numbers are spelled out as
// literals, so renumbering a command or changing a shortcut text fails the test even where the
// program stays consistent with itself. A menu item that is added, moved or removed has to be
// entered here at the same position.
std::vector<TMenuText> ExpectedEnglishMenus() {
  TMenuText zoom = {"&Zoom",
                    "Zoom &Out\t'-', '<', '_', ','=131",
                    "Zoom &In\t'+', '>', '=', '.'=132",
                    "&Fit to window\t'0', Ctrl+f=133",
                    "Fit &width always\t'w'=144",
                    "Fit whole &page always\t'f'=145",
                    "-",
                    "&Change zoom...\tCtrl+z=134",
                    "-"};
  // The nine fixed ratios take the numbers 135 to 143, between "Change zoom" at 134 and "Fit
  // width" at 144. With k = 3 the entry is "1:&3\t'3'=137".
  for (int k = 1; k <= 9; ++k) zoom.push_back("1:&" + std::to_string(k) + "\t'" + std::to_string(k) + "'=" + std::to_string(134 + k));
  return {{"&File", "&Open...\tCtrl+o=101", "&Close\tCtrl+c=102", "-", "&Print...\tCtrl+p=103", "-",
           "Op&tions...\tCtrl+t=104", "-", "TrueType &fonts...\tCtrl+n=105", "-", "&Quit\tCtrl+x=106"},
          {"&Page", "&Previous page\t<PgUp>=151", "&Next page\t<PgDn>=152",
           "&First page\tCtrl+<Home>=155", "&Last page\tCtrl+<End>=156", "-", "&Back\tAlt+<Left arrow>=157",
           "For&ward\tAlt+<Right arrow>=158", "-", "&Select page...\tCtrl+s=153",
           "&Enter page no....\tCtrl+e=154"},
          zoom,
          {"&Viewport", "&Left\t<Left arrow>=161", "&Right\t<Right arrow>=162", "&Up\t<Up arrow>=163",
           "&Down\t<Down arrow>=164", "-", "&Top-left\t<Home>=165", "&Bottom-right\t<End>=166"},
          {"&Edit", "&Copy\tCtrl+Insert=171", "-", "&Find...\t'/'=172", "Find &next\tF3=173",
           "Find &previous\tShift+F3=174"},
          {"&Help", "&Help=121", "-", "&About...=122"}};
}

// Holds the same items in the same order as the English list, with numbers higher by 10000: Open
// is 101 there and 10101 here. A change to one list therefore needs its counterpart in the other.
std::vector<TMenuText> ExpectedChineseMenus() {
  TMenuText zoom = {"缩放(&Z)",
                    "缩小(&O)\t'-', '<', '_', ','=10131",
                    "放大(&I)\t'+', '>', '=', '.'=10132",
                    "按窗口大小缩放(&F)\t'0', Ctrl+f=10133",
                    "始终适合宽度(&W)\t'w'=10144",
                    "始终显示整页(&P)\t'f'=10145",
                    "-",
                    "指定缩小比例(&C)...\tCtrl+z=10134",
                    "-"};
  // As in the English list, but counted from 10134: k = 9 gives 10143, just below the 10144 of
  // "Fit width".
  for (int k = 1; k <= 9; ++k)
    zoom.push_back("1:&" + std::to_string(k) + "\t'" + std::to_string(k) + "'=" + std::to_string(10134 + k));
  return {{"文件(&F)", "打开(&O)...\tCtrl+o=10101", "关闭(&C)\tCtrl+c=10102", "-", "打印(&P)...\tCtrl+p=10103", "-",
           "设置(&T)...\tCtrl+t=10104", "-", "定义TrueType字库(&F)...\tCtrl+n=10105", "-", "退出(&Q)\tCtrl+x=10106"},
          {"页号(&P)", "前一页(&P)\t<PgUp>=10151", "下一页(&N)\t<PgDn>=10152",
           "第一页(&F)\tCtrl+<Home>=10155", "最后一页(&L)\tCtrl+<End>=10156", "-", "后退(&B)\tAlt+<左箭头>=10157",
           "前进(&W)\tAlt+<右箭头>=10158", "-", "选择页号(&S)...\tCtrl+s=10153",
           "输入页号(&E)...\tCtrl+e=10154"},
          zoom,
          {"视窗(&V)", "左移(&L)\t<左箭头>=10161", "右移(&R)\t<右箭头>=10162", "上移(&U)\t<上箭头>=10163",
           "下移(&D)\t<下箭头>=10164", "-", "左上角(&T)\t<Home>=10165", "右下角(&B)\t<End>=10166"},
          {"编辑(&E)", "复制(&C)\tCtrl+Insert=10171", "-", "查找(&F)...\t'/'=10172", "查找下一处(&N)\tF3=10173",
           "查找上一处(&P)\tShift+F3=10174"},
          {"帮助(&H)", "帮助(&H)=10121", "-", "作者信息(&A)...=10122"}};
}

TEST(Frame, MenusHaveTheTextsAndNumbersOfTheirLanguageWithHelpAtTheRightEnd) {
  for (bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    TFrameFixture frame(chinese);
    EXPECT_EQ(MenusShown(frame.Window()), chinese ? ExpectedChineseMenus() : ExpectedEnglishMenus());

    QMenuBar* bar = frame.Window().menuBar();
    // Help is the last menu and Viewport the one at index 3. Both rectangles are in the menu bar's
    // own coordinates, so they can be compared with each other and with the bar's width.
    const QRect help = bar->actionGeometry(frame.Window().Menus().back()->menuAction());
    const QRect viewport = bar->actionGeometry(frame.Window().Menus()[3]->menuAction());
    // Twelve pixels of slack are allowed for the bar's margin: in a bar 800 pixels wide, the
    // title's right edge must be at 788 or beyond.
    EXPECT_GE(help.right(), bar->width() - 12) << "Help stands at the right end";
    EXPECT_GT(help.left(), viewport.right() + 40) << "with a gap after the other menus";
  }
}

// Hovering a button or a menu title, or highlighting an item, shows its hint.
TEST(Frame, HintsAppearInTheStatusBarInTheLanguageOfTheMenus) {
  // One language's expected hints. Item hints are looked up by the command number without the
  // language offset in both languages, while the Zoom title's hint is also looked up by its string
  // number, which does differ: 130 or 10130.
  struct Case {
    bool chinese;
    int zoomMenuHint;  // string numbers
    // The second entry must stay the one for CmZoomOut, because the button check at the end of the
    // loop reads its text from itemHints[1].
    std::vector<std::pair<int, std::string>> itemHints;
    std::string zoomTitleHint;
  };
  const std::vector<Case> cases = {
      {false, 130,
       {{CmOpen, "Open a DVI file"}, {CmZoomOut, "Zoom out"}, {CmZoom1 + 2, "Zoom=1:3"},
        {CmBottomRight, "Move viewport to bottom-right corner"}, {CmHelp, "Help text"}, {CmQuit, "Exit ZEREVUVIV"}},
       "Set/change zoom factor"},
      {true, 10130,
       {{CmOpen, "打开DVI文件"}, {CmZoomOut, "缩小1.2倍"}, {CmZoom1 + 2, "按1:3显示"}, {CmBottomRight, "移至页面右下角"},
        {CmHelp, "帮助正文"}, {CmQuit, "退出ZEREVUVIV"}},
       "改变显示时的缩小比例"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chinese ? "Chinese" : "English");
    TFrameFixture frame(c.chinese);
    TMainWindow& window = frame.Window();
    for (const auto& [command, hint] : c.itemHints)
      EXPECT_EQ(window.MenuAction(command)->statusTip().toStdString(), hint) << command;
    // Ties the string number to the text first, so that a wrong resource string is told apart from
    // a hint that fails to reach the status bar.
    EXPECT_EQ(ResourceString(c.zoomMenuHint), c.zoomTitleHint);

    // The Zoom menu opened from its title, then closed.
    QMenuBar* bar = window.menuBar();
    QMenu* zoom = window.Menus()[2];
    // A menu title is not a widget of its own, so the mouse has to be aimed at the title's
    // rectangle inside the bar.
    const QPoint title = bar->actionGeometry(zoom->menuAction()).center();
    QTest::mouseMove(bar, title);
    QTest::mouseClick(bar, Qt::LeftButton, {}, title);
    // The menu must be up before the status bar is read. If it does not open in time, the test
    // stops here instead of comparing a message that was not due yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return zoom->isVisible(); }));
    EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), c.zoomTitleHint);
    zoom->hide();
    // Closing the menu must also take its hint away; a message left behind would fail here.
    EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), "");

    // The pointer entering the Zoom out button.
    QWidget* button = window.ControlBar()->widgetForAction(window.ButtonAction(CmZoomOut));
    QTest::mouseMove(button);
    // The enter event is built by hand and carries the same point, (5, 5) in the button, in
    // button, window and screen coordinates. sendEvent delivers it before returning, so the hint
    // can be checked on the next line without waiting.
    QEnterEvent enter(QPointF(5, 5), button->mapTo(&window, QPointF(5, 5)), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), c.itemHints[1].second);
  }
}

TEST(Frame, TheEnglishNoticeAboutMinusEIsShownInChineseModeOnly) {
  TFrameFixture chinese(true);
  // Stops the test on a null pointer, since the next checks dereference the notice.
  ASSERT_NE(chinese.Window().EnglishNotice(), nullptr);
  EXPECT_TRUE(chinese.Window().EnglishNotice()->isVisible());
  EXPECT_EQ(chinese.Window().EnglishNotice()->text().toStdString(),
            "Use cmdline option \"-e\" for English menu and messages");
  TFrameFixture english(false);
  // In English mode the notice does not exist at all, rather than being hidden, so code that uses
  // it has to expect null.
  EXPECT_EQ(english.Window().EnglishNotice(), nullptr);
}

// Menu items and buttons send the number of their language; the handler
// takes both alike.
TEST(Frame, MenuItemsAndButtonsSendTheNumbersOfTheirLanguage) {
  for (bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    TFrameFixture frame(chinese);
    const int offset = chinese ? ChineseOffset : 0;
    // The actions are looked up by the plain number but send the number with the offset: for About
    // in Chinese mode the handler receives CmAbout + ChineseOffset. The recorded list also keeps
    // the order, the menu item first and the button second.
    frame.Window().MenuAction(CmAbout)->trigger();
    frame.Window().ButtonAction(CmOpen)->trigger();
    EXPECT_EQ(frame.Commands(), (std::vector<int>{CmAbout + offset, CmOpen + offset}));
  }
}

// Collects plain command numbers from 100 to 169 in rising order, so an expected list must be
// sorted by number. Numbers without an action give null and are passed over. The Edit menu's
// numbers start at 171 and lie above this range.
std::vector<int> EnabledCommands(TMainWindow& window, bool buttons) {
  std::vector<int> enabled;
  for (int command = 100; command < 170; ++command) {
    QAction* action = buttons ? window.ButtonAction(command) : window.MenuAction(command);
    if (action && action->isEnabled()) enabled.push_back(command);
  }
  return enabled;
}

TEST(Frame, WithoutADocumentOnlyTheDocumentFreeCommandsAreEnabled) {
  for (bool chinese : {false, true}) {
    TFrameFixture frame(chinese);
    // The menus are enabled as they open.
    for (QMenu* menu : frame.Window().Menus()) {
      // Emits the signal without popping the menu up, which runs the connected code that sets the
      // enabled states. Without this step the menu actions would be read before that code has run.
      QMetaObject::invokeMethod(menu, "aboutToShow");
    }
    EXPECT_EQ(EnabledCommands(frame.Window(), false),
              (std::vector<int>{CmOpen, CmOptions, CmTrueTypeFonts, CmQuit, CmAbout}));
    // Options, fonts, Quit and About have no button on the control bar, so Open is the one command
    // left here.
    EXPECT_EQ(EnabledCommands(frame.Window(), true), (std::vector<int>{CmOpen}));
    // Help is missing from the enabled list because no handler is registered for its number in
    // either language.
    EXPECT_FALSE(frame.Window().Commands().HasHandler(CmHelp + (chinese ? ChineseOffset : 0)));
  }
}

TEST(Frame, ControlBarHasSixteenButtonsWithTheirGapsInOrder) {
  TFrameFixture frame(false);
  std::vector<std::string> gadgets;
  // The bar's actions are walked from left to right; each stands for either a tool button, noted
  // by its command number, or a spacer, noted by its width.
  for (QAction* action : frame.Window().ControlBar()->actions()) {
    QWidget* widget = frame.Window().ControlBar()->widgetForAction(action);
    if (auto* button = qobject_cast<QToolButton*>(widget)) {
      EXPECT_EQ(button->iconSize(), QSize(20, 20));
      EXPECT_FALSE(button->icon().isNull());
      gadgets.push_back(std::to_string(action->data().toInt()));
    } else {
      gadgets.push_back("gap" + std::to_string(widget->width()));
    }
  }
  // Sixteen buttons and fifteen gaps. Gaps of 10 pixels divide the groups for file, page, zoom and
  // viewport; the gaps within a group are 3 pixels wide.
  EXPECT_EQ(gadgets, (std::vector<std::string>{"101",  "gap3", "103",  "gap10", "151",  "gap3", "152",  "gap3",
                                               "153",  "gap3", "154",  "gap10", "131",  "gap3", "132",  "gap3",
                                               "133",  "gap3", "134",  "gap10", "161",  "gap3", "162",  "gap3",
                                               "163",  "gap3", "164",  "gap3",  "165",  "gap3", "166"}));
}

// The captions with a document are in the page view's tests.
TEST(Frame, CaptionIsTheProgramTitleOfTheLanguageWithoutADocument) {
  // The expected titles are put together from the program's own version and build date, so a new
  // version or build day needs no change here.
  const std::string version = ProgramVersion, date = BuildDate;
  EXPECT_EQ(ProgramTitle(false), "ZEREVUVIV DVI Previewer for Linux " + version + " (" + date + ")");
  EXPECT_EQ(ProgramTitle(true), "ZEREVUVIV DVI 显示程序 Linux 版 " + version + " (" + date + ")");
  for (bool chinese : {false, true}) {
    TFrameFixture frame(chinese);
    EXPECT_EQ(frame.Window().windowTitle().toStdString(), ProgramTitle(chinese));
  }
}

}  // namespace
}  // namespace zerevuviv
