// The page list and the one-line input: what they show and hand back.
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "dialogs/InputDialog.h"
#include "dialogs/PageDialog.h"

namespace zerevuviv {
namespace {

// Finds a standard button by its role, so the tests need not know its text, which differs by
// language. It relies on the dialog having one button box, as findChild returns a single match.
QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// The texts count from 1 but the selection counts from 0: with selected = 25 the marked item reads
// " Page 26". The leading space is part of the text.
TPageStruct ManyPages(int count, int selected) {
  TPageStruct record;
  for (int i = 1; i <= count; ++i) record.items.push_back(" Page " + std::to_string(i));
  record.selected = {selected};
  return record;
}

TEST(PageDialog, ShowsTheItemsInColumnsWithTheCurrentPageSelected) {
  struct Case {
    bool chinese;
    QString caption, ok, cancel;
  };
  for (const Case& c : {Case{false, "Goto selected page number", "&OK", "&Cancel"},
                        Case{true, "选择页号", "确定(&O)", "放弃(&C)"}}) {
    SCOPED_TRACE(c.chinese ? "Chinese" : "English");
    // Forty pages are enough to need more columns than the list can show at once, and index 25
    // lies far enough along to test the scrolling to the current page.
    TPageStruct record = ManyPages(40, 25);
    TPageDialog dialog(nullptr, record, c.chinese);
    dialog.show();
    // Item rectangles and the scroll bar's visibility depend on a finished layout, so the window
    // must be on screen before they are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), c.caption);
    EXPECT_EQ(Button(dialog, QDialogButtonBox::Ok)->text(), c.ok);
    EXPECT_EQ(Button(dialog, QDialogButtonBox::Cancel)->text(), c.cancel);
    auto* list = dialog.findChild<QListWidget*>("pages");
    ASSERT_EQ(list->count(), 40);
    EXPECT_EQ(list->item(0)->text(), " Page 1");
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(25)});
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    // Items run down the first column and go on in the next one.
    const QRect first = list->visualItemRect(list->item(0));
    // The second item has the same left edge and a greater top, which shows that the list fills
    // downwards rather than across.
    const QRect second = list->visualItemRect(list->item(1));
    EXPECT_EQ(second.left(), first.left());
    EXPECT_GT(second.top(), first.top());
    EXPECT_TRUE(list->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(list->item(25))));  // scrolled into view
  }
}

TEST(PageDialog, OkHandsBackTheClickedItemAndCancelKeepsTheSelection) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // The record starts with index 0 selected, so a click on index 2 gives a different outcome for
    // OK, {2}, and for Cancel, {0}.
    TPageStruct record = ManyPages(3, 0);
    TPageDialog dialog(nullptr, record, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QListWidget*>("pages");
    // The click goes to the viewport because an item view takes its mouse input there and
    // visualItemRect is given in the viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    // The list shows the new selection at once in both cases; the record follows only when OK
    // closes the dialog.
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(2)});
    QTest::mouseClick(Button(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(record.selected, std::vector<int>{ok ? 2 : 0});
  }
}

TEST(PageDialog, ADoubleClickChoosesTheItem) {
  TPageStruct record = ManyPages(3, 0);
  TPageDialog dialog(nullptr, record, true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* list = dialog.findChild<QListWidget*>("pages");
  const QPoint where = list->visualItemRect(list->item(1)).center();
  // A real double click begins with a single one, so both are sent to the same point. The dialog
  // must then accept and write back index 1 without OK being pressed.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, where);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(record.selected, std::vector<int>{1});
}

TEST(InputDialog, StartsWithTheBufferAndOkHandsBackTheEditedText) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    std::string buffer = "0.2000";
    // The dialog works on the caller's string, which therefore has to outlive it. The edited text
    // goes back into it on acceptance, while rejection leaves "0.2000" as it was.
    TInputDialog dialog(nullptr, "设置缩小因子", "请输入缩小因子", buffer);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "设置缩小因子");
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), "请输入缩小因子");
    auto* edit = dialog.findChild<QLineEdit*>("input");
    EXPECT_EQ(edit->text(), "0.2000");
    EXPECT_EQ(edit->maxLength(), 255);
    QTest::keyClicks(edit, "0.5");  // the text starts selected: typing replaces it
    if (ok) {
      // The keyboard is used here instead of the buttons: Return in the field must accept and
      // Escape must reject.
      QTest::keyClick(edit, Qt::Key_Return);
    } else {
      QTest::keyClick(edit, Qt::Key_Escape);
    }
    EXPECT_EQ(buffer, ok ? "0.5" : "0.2000");
    EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
  }
}

}  // namespace
}  // namespace zerevuviv
