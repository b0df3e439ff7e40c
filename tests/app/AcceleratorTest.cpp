// Every key of the accelerator table, pressed on the page view as a user
// types it, sends its English command number in both languages; keys that
// are not in the table, or with modifiers the table does not give, send
// nothing.
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "frame/Commands.h"
#include "view/PageView.h"

namespace zerevuviv {
namespace {

// One key press as the view receives it. The key code and the typed text are given separately
// because the keyboard can pair them in several ways: Ctrl+F comes with a control character or
// with no text at all, and both must send the same command.
struct TKeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* text;  // what the keyboard types; nullptr for none
  int command;       // 0: nothing
};

// A letter with Ctrl carries the control character made of the low five bits of its code: O is
// 0x4F, and 0x4F & 0x1F is 0x0F. Rows with command 0 are as important as the others, since they
// catch a modifier that is ignored by mistake. Ctrl+X is left out because it closes the frame that
// the remaining cases still need; it has a test of its own below.
std::vector<TKeyCase> KeyCases() {
  const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                              keypad = Qt::KeypadModifier;
  std::vector<TKeyCase> cases = {
      {"Ctrl+O", Qt::Key_O, ctrl, "\x0f", CmOpen},
      {"Ctrl+C", Qt::Key_C, ctrl, "\x03", CmClose},
      {"Ctrl+P", Qt::Key_P, ctrl, "\x10", CmPrint},
      {"Ctrl+T", Qt::Key_T, ctrl, "\x14", CmOptions},
      {"Ctrl+N", Qt::Key_N, ctrl, "\x0e", CmTrueTypeFonts},
      {"Ctrl+S", Qt::Key_S, ctrl, "\x13", CmSelectPage},
      {"Ctrl+E", Qt::Key_E, ctrl, "\x05", CmEnterPageNumber},
      {"Ctrl+F", Qt::Key_F, ctrl, "\x06", CmFitToWindow},
      {"Ctrl+Z", Qt::Key_Z, ctrl, "\x1a", CmChangeZoom},
      {"Ctrl+Shift+F types the same control character", Qt::Key_F, ctrl | shift, "\x06", CmFitToWindow},
      {"Ctrl+F without text (as Qt Test sends it)", Qt::Key_F, ctrl, nullptr, CmFitToWindow},
      {"0", Qt::Key_0, none, "0", CmFitToWindow},
      {"+ typed with Shift", Qt::Key_Plus, shift, "+", CmZoomIn},
      {"=", Qt::Key_Equal, none, "=", CmZoomIn},
      {"> typed with Shift", Qt::Key_Greater, shift, ">", CmZoomIn},
      {".", Qt::Key_Period, none, ".", CmZoomIn},
      {"+ on the keypad", Qt::Key_Plus, keypad, "+", CmZoomIn},
      {"-", Qt::Key_Minus, none, "-", CmZoomOut},
      {"_ typed with Shift", Qt::Key_Underscore, shift, "_", CmZoomOut},
      {"< typed with Shift", Qt::Key_Less, shift, "<", CmZoomOut},
      {",", Qt::Key_Comma, none, ",", CmZoomOut},
      {"- on the keypad", Qt::Key_Minus, keypad, "-", CmZoomOut},
      {"Page Up", Qt::Key_PageUp, none, nullptr, CmPreviousPage},
      {"Page Down", Qt::Key_PageDown, none, nullptr, CmNextPage},
      {"Delete", Qt::Key_Delete, none, "\x7f", CmZoomIn},
      {"Insert", Qt::Key_Insert, none, nullptr, CmZoomOut},
      {"Home", Qt::Key_Home, none, nullptr, CmTopLeft},
      {"End", Qt::Key_End, none, nullptr, CmBottomRight},
      {"Up", Qt::Key_Up, none, nullptr, CmViewportUp},
      {"Down", Qt::Key_Down, none, nullptr, CmViewportDown},
      {"Left", Qt::Key_Left, none, nullptr, CmViewportLeft},
      {"Right", Qt::Key_Right, none, nullptr, CmViewportRight},
      {"Page Down on the keypad", Qt::Key_PageDown, keypad, nullptr, CmNextPage},
      {"Shift+Page Down is not in the table", Qt::Key_PageDown, shift, nullptr, 0},
      {"Ctrl+Home", Qt::Key_Home, ctrl, nullptr, CmFirstPage},
      {"Ctrl+End", Qt::Key_End, ctrl, nullptr, CmLastPage},
      {"Alt+Left", Qt::Key_Left, Qt::AltModifier, nullptr, CmBack},
      {"Alt+Right", Qt::Key_Right, Qt::AltModifier, nullptr, CmForward},
      {"Ctrl+End on the keypad", Qt::Key_End, ctrl | keypad, nullptr, CmLastPage},
      {"Shift+Home is not in the table", Qt::Key_Home, shift, nullptr, 0},
      {"Ctrl+Alt+Left is not in the table", Qt::Key_Left, ctrl | Qt::AltModifier, nullptr, 0},
      {"Alt+1 belongs to nobody", Qt::Key_1, Qt::AltModifier, "1", 0},
      {"Ctrl+1 types no character", Qt::Key_1, ctrl, nullptr, 0},
      {"o alone", Qt::Key_O, none, "o", 0},
      {"w", Qt::Key_W, none, "w", CmFitWidth},
      {"W typed with Shift", Qt::Key_W, shift, "W", CmFitWidth},
      {"f", Qt::Key_F, none, "f", CmFitPage},
      {"Ctrl+A is not in the table", Qt::Key_A, ctrl, "\x01", 0},
      {"/", Qt::Key_Slash, none, "/", CmFind},
      {"/ on the keypad", Qt::Key_Slash, keypad, "/", CmFind},
      {"F3", Qt::Key_F3, none, nullptr, CmFindNext},
      {"Shift+F3", Qt::Key_F3, shift, nullptr, CmFindPrevious},
      {"Ctrl+Insert copies; Insert alone stays Zoom out", Qt::Key_Insert, ctrl, nullptr, CmCopy},
      {"Ctrl+F3 is not in the table", Qt::Key_F3, ctrl, nullptr, 0},
  };
  // Digits 1 to 9 stand for consecutive command numbers from CmZoom1 on: k = 3 expects CmZoom1 +
  // 2. The commands must therefore stay numbered without gaps. 0 is not part of the run; its row
  // above expects CmFitToWindow. The text is left null here and filled in by the test.
  for (int k = 1; k <= 9; ++k)
    cases.push_back({"digit", Qt::Key(Qt::Key_0 + k), none, nullptr, CmZoom1 + k - 1});
  for (int k = 1; k <= 9; ++k)
    cases.push_back({"digit on the keypad", Qt::Key(Qt::Key_0 + k), keypad, nullptr, CmZoom1 + k - 1});
  return cases;
}

// One frame per language serves all the cases, so each key meets whatever state the earlier ones
// left. Should a command run a dialog, the fixture's timer cancels it and the loop goes on.
TEST(Accelerators, EveryKeySendsItsEnglishNumberInBothLanguages) {
  for (bool chinese : {false, true}) {
    test::TFrameFixture frame(chinese);
    TPageView& view = frame.Window().View();
    view.setFocus();
    for (const TKeyCase& c : KeyCases()) {
      SCOPED_TRACE(std::string(chinese ? "Chinese: " : "English: ") + c.name);
      // Without this the commands of the earlier cases would still be in the list compared below.
      frame.ClearRecords();
      QString text;
      // Text from the table comes first, so Alt+1 keeps its own "1". A digit key without text gets
      // its character from the key code: Key_3 - Key_0 is 3, which gives "3". With Ctrl held the
      // text stays empty, as the row for Ctrl+1 requires.
      if (c.text) text = QString::fromLatin1(c.text);
      else if (c.key >= Qt::Key_0 && c.key <= Qt::Key_9 && !(c.modifiers & Qt::ControlModifier))
        text = QString(QChar('0' + (c.key - Qt::Key_0)));
      // Sent with explicit text, so that the view gets exactly the pairing in the table.
      QTest::sendKeyEvent(QTest::Press, &view, c.key, text, c.modifiers);
      QTest::sendKeyEvent(QTest::Release, &view, c.key, text, c.modifiers);
      // Compares the whole list after both press and release, so a command sent twice, or once
      // more on release, fails as surely as a missing one.
      EXPECT_EQ(frame.Commands(), c.command == 0 ? std::vector<int>{} : std::vector<int>{c.command});
      // Checked after each key, as a frame that had closed would make the cases after it
      // meaningless.
      EXPECT_TRUE(frame.Window().isVisible());
    }
  }
}

// Ctrl+X quits through the close check; the view agrees and the frame goes.
TEST(Accelerators, CtrlXClosesTheFrame) {
  test::TFrameFixture frame(true);
  frame.Window().View().setFocus();
  QTest::keyClick(&frame.Window().View(), Qt::Key_X, Qt::ControlModifier);
  // The fixture holds the record of commands, not the window, so it can still be read once the
  // frame is closed.
  EXPECT_EQ(frame.Commands(), (std::vector<int>{CmQuit}));
  EXPECT_FALSE(frame.Window().isVisible());
}

}  // namespace
}  // namespace zerevuviv
