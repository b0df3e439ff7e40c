// The print dialog on its own: the page list it shows, what its buttons do
// to the selection, which buttons end it with which result, and what it
// copies back.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "PrintTestSupport.h"
#include "print/PrintDialog.h"

namespace zerevuviv {
namespace {

using namespace test;

TEST(PrintDialog, ShowsTheTeXPageNumbersInBothLanguages) {
  // The first list holds the page numbers, the second the rows selected. A negative number has to
  // keep its sign in the label.
  TPageListStruct english = ListOf({1, 2, -3}, {0, 1, 2});
  TVeloraPrintDialog en(english, false);
  EXPECT_EQ(en.windowTitle(), "ZEREVUVIV Print Dialog");
  ASSERT_EQ(en.PageList()->count(), 3);
  EXPECT_EQ(en.PageList()->item(2)->text(), " Page -3");
  EXPECT_EQ(en.Button(OddStep)->text(), "&Odd pages only");
  EXPECT_TRUE(en.Button(CloseStep)->isDefault());
  EXPECT_EQ(en.PageList()->selectionMode(), QAbstractItemView::ExtendedSelection);

  TPageListStruct chinese;
  // The label is handed over ready-made and shown as it is; the flag given to the dialog picks the
  // language of its title and buttons.
  chinese.items = {" 第7页"};
  TVeloraPrintDialog zh(chinese, true);
  EXPECT_EQ(zh.windowTitle(), QString::fromUtf8("ZEREVUVIV打印对话框"));
  EXPECT_EQ(zh.PageList()->item(0)->text(), QString::fromUtf8(" 第7页"));
  EXPECT_EQ(zh.Button(PrintStep)->text(), QString::fromUtf8("打印(&P)"));
  EXPECT_EQ(zh.Button(EvenStep)->text(), QString::fromUtf8("只选偶页号(&E)"));
}

TEST(PrintDialog, ButtonsChangeTheSelectionAndEndTheDialog) {
  struct TCase {
    const char* what;
    std::vector<int> count0s, selected;
    std::vector<int> steps;
    // The codes the cases expect are 218 for setup, 219 for preview, 220 for print and 221 for
    // close. As 0 stands both for a dialog still open and for a cancelled one, `open` is needed to
    // tell them apart.
    int result;                 // 0: still open (or cancelled, when closed)
    bool open;
    std::vector<int> shown;     // rows selected in the list at the end
    std::vector<int> copied;    // the record's selection at the end
  };
  const std::vector<int> five = {1, 2, 3, 4, 5};
  const std::vector<int> all = {0, 1, 2, 3, 4};
  // Odd and even go by the page number, not the row, and only take rows away. With pages 1 to 5
  // and rows 1 and 2 clicked, odd drops row 1 (page 2) and keeps row 2 (page 3), while rows 0 and
  // 4 stay unselected though their pages are odd. For -1, -2, 3, even leaves row 1.
  const TCase cases[] = {
      {"odd pages, then print", five, all, {OddStep, PrintStep}, 220, false, {0, 2, 4}, {0, 2, 4}},
      {"all, even pages, then preview", five, {0}, {SelectAllStep, EvenStep, PreviewStep}, 219, false, {1, 3},
       {1, 3}},
      {"odd keeps the other items as they were", five, {}, {ClickItem0 + 1, ClickItem0 + 2, OddStep, CloseStep},
       221, false, {2}, {2}},
      {"parity of negative page numbers", {-1, -2, 3}, {0, 1, 2}, {EvenStep, SetupStep}, 218, false, {1}, {1}},
      {"parity of multi-digit page numbers, odd", {10, 11, 12, 21, 100, 1999}, {0, 1, 2, 3, 4, 5},
       {OddStep, CloseStep}, 221, false, {1, 3, 5}, {1, 3, 5}},
      {"parity of multi-digit page numbers, even", {10, 11, 12, 21, 100, 1999}, {0, 1, 2, 3, 4, 5},
       {EvenStep, CloseStep}, 221, false, {0, 2, 4}, {0, 2, 4}},
      {"print with nothing selected does nothing", five, all, {UnselectAllStep, PrintStep}, 0, true, {}, all},
      {"preview with nothing selected does nothing", five, all, {UnselectAllStep, PreviewStep}, 0, true, {}, all},
      {"close records an empty selection", five, all, {UnselectAllStep, PrintStep, CloseStep}, 221, false, {}, {}},
      {"setup needs no selection", five, all, {UnselectAllStep, SetupStep}, 218, false, {}, {}},
      {"enter is close", five, {3}, {EnterStep}, 221, false, {3}, {3}},
      {"escape copies nothing back", five, {3}, {SelectAllStep, EscapeStep}, 0, false, all, {3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialog works on this record, so it must outlive the dialog. A new one for each case
    // keeps the selections apart.
    TPageListStruct pages = ListOf(c.count0s, c.selected);
    TVeloraPrintDialog dialog(pages, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(SelectedRows(*dialog.PageList()), c.selected);
    for (int step : c.steps) Perform(dialog, step);
    EXPECT_EQ(dialog.isVisible(), c.open);
    EXPECT_EQ(dialog.result(), c.result);
    EXPECT_EQ(SelectedRows(*dialog.PageList()), c.shown);
    // Differs from the rows shown when nothing was copied back: after Escape the list shows all
    // five rows, but the record still holds {3}. A refused print likewise leaves the record with
    // all rows while the list is empty.
    EXPECT_EQ(pages.selected, c.copied);
  }
}

}  // namespace
}  // namespace zerevuviv
