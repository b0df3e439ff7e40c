/*
 * Builds a fixed-size dialog from constant texts and positions in dialog units, picked by
 * language, and lets the user change the selection in a page list. The constructor fills the list
 * from the caller's record; the selection buttons change just the list widget. The four ending
 * buttons go through EndWith, which writes the selected rows back to the record and ends exec()
 * with the button's number, while Escape leaves the record as it was.
 */
#include "print/PrintDialog.h"

#include "print/DialogUnits.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace zerevuviv {

namespace {

// The button arrays here, in TDialogLayout and in buttons_ share one order: index i is command
// number 214 + i, so index 4 is Setup, 218. A button moved in one has to move in the others.
struct TDialogTexts {
  const char* title;
  const char* label;
  const char* buttons[8];  // 214 .. 221
};

const TDialogTexts EnglishTexts{"ZEREVUVIV Print Dialog",
                                "Select pages to print:",
                                {"Select &all", "&Unselect all", "&Odd pages only", "&Even pages only", "&Setup",
                                 "Pre&view", "&Print", "&Close"}};
const TDialogTexts ChineseTexts{"ZEREVUVIV打印对话框",
                                "选择要打印的页:",
                                {"全部选(&A)", "全部不选(&U)", "只选奇页号(&O)", "只选偶页号(&E)", "设置(&S)",
                                 "显示(&V)", "打印(&P)", "关闭(&C)"}};

// Where the controls stand, in dialog units.
struct TDialogLayout {
  TUnitRect dialog, list, label, line;
  TUnitRect buttons[8];  // 214 .. 221
};
// Buttons stand in order of number, not of place: the last one, Close, is at the left end of the
// bottom row, at x 7, before Setup at 85.
const TDialogLayout EnglishLayout{{16, 23, 213, 133},
                                  {74, 25, 131, 66},
                                  {74, 11, 81, 10},
                                  {1, 97, 211, 2},
                                  {{7, 22, 57, 12},
                                   {7, 38, 57, 12},
                                   {7, 54, 57, 12},
                                   {7, 70, 57, 12},
                                   {85, 109, 37, 15},
                                   {129, 109, 37, 15},
                                   {173, 109, 37, 15},
                                   {7, 109, 37, 15}}};
const TDialogLayout ChineseLayout{{16, 20, 213, 136},
                                  {74, 28, 131, 66},
                                  {74, 13, 60, 11},
                                  {1, 99, 211, 2},
                                  {{7, 25, 57, 12},
                                   {7, 41, 57, 12},
                                   {7, 57, 57, 12},
                                   {7, 73, 57, 12},
                                   {85, 112, 37, 15},
                                   {129, 112, 37, 15},
                                   {173, 112, 37, 15},
                                   {7, 112, 37, 15}}};

constexpr int FirstButton = 214;

}  // namespace

TVeloraPrintDialog::TVeloraPrintDialog(TPageListStruct& pages, bool chinese, QWidget* parent)
    : QDialog(parent), pages_(pages), list_(new QListWidget(this)) {
  const TDialogTexts& texts = chinese ? ChineseTexts : EnglishTexts;
  const TDialogLayout& layout = chinese ? ChineseLayout : EnglishLayout;
  TDialogUnits units(fontMetrics());
  // Every label fits its control: a button's frame takes some pixels more.
  constexpr int ButtonFrame = 16;
  // The ampersand marks the shortcut key and is not drawn, so it is left out of the width. All
  // fitting comes before the first ToPixels, so that the dialog and its controls are converted
  // with the same units.
  units.FitAcross(fontMetrics().horizontalAdvance(QString::fromUtf8(texts.label).remove('&')), layout.label.width);
  for (int i = 0; i < 8; ++i)
    units.FitAcross(fontMetrics().horizontalAdvance(QString::fromUtf8(texts.buttons[i]).remove('&')) + ButtonFrame,
                    layout.buttons[i].width);
  setWindowTitle(QString::fromUtf8(texts.title));
  setFixedSize(units.ToPixels(layout.dialog).size());

  auto* label = new QLabel(QString::fromUtf8(texts.label), this);
  label->setGeometry(units.ToPixels(layout.label));
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(units.ToPixels(layout.line));

  // Items run down and on into the next column; several can be chosen.
  list_->setObjectName("pageList");
  list_->setGeometry(units.ToPixels(layout.list));
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const std::string& item : pages_.items) list_->addItem(QString::fromStdString(item));
  // Rows count from 0. item() returns null for a row the list lacks, so such an entry is skipped.
  for (int p : pages_.selected)
    if (QListWidgetItem* item = list_->item(p)) item->setSelected(true);
  label->setBuddy(list_);

  for (int i = 0; i < 8; ++i) {
    buttons_[i] = new QPushButton(QString::fromUtf8(texts.buttons[i]), this);
    buttons_[i]->setObjectName(QString("button%1").arg(FirstButton + i));
    buttons_[i]->setGeometry(units.ToPixels(layout.buttons[i]));
    // Push buttons in a dialog are auto-default otherwise, and a focused one would take Enter away
    // from Close.
    buttons_[i]->setAutoDefault(false);
  }
  // Close is the default button: Enter closes the dialog.
  Button(CloseResult)->setDefault(true);
  connect(Button(214), &QPushButton::clicked, this, &TVeloraPrintDialog::SelectAll);
  connect(Button(215), &QPushButton::clicked, this, &TVeloraPrintDialog::UnselectAll);
  connect(Button(216), &QPushButton::clicked, this, [this] { KeepItemsOfParity(true); });
  connect(Button(217), &QPushButton::clicked, this, [this] { KeepItemsOfParity(false); });
  connect(Button(SetupResult), &QPushButton::clicked, this, [this] { EndWith(SetupResult, false); });
  connect(Button(PreviewResult), &QPushButton::clicked, this, [this] { EndWith(PreviewResult, true); });
  connect(Button(PrintResult), &QPushButton::clicked, this, [this] { EndWith(PrintResult, true); });
  connect(Button(CloseResult), &QPushButton::clicked, this, [this] { EndWith(CloseResult, false); });
  list_->setFocus();
}

QPushButton* TVeloraPrintDialog::Button(int id) const {
  // Other numbers give null; 221 is the last valid one, at index 7.
  return id >= FirstButton && id < FirstButton + 8 ? buttons_[id - FirstButton] : nullptr;
}

// From the last item to the first, so the list ends scrolled to the top.
void TVeloraPrintDialog::SelectAll() {
  for (int i = list_->count() - 1; i >= 0; --i) list_->item(i)->setSelected(true);
  if (list_->count() > 0) list_->scrollToItem(list_->item(0));
}

void TVeloraPrintDialog::UnselectAll() { list_->clearSelection(); }

// Only deselects, so it narrows the present choice: with numbers 1, 2 and 3 selected, the odd
// button leaves 1 and 3, and the even button after it leaves none. The number is taken from the
// item's text, not from its row.
void TVeloraPrintDialog::KeepItemsOfParity(bool odd) {
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    if (ItemNumberIsOdd(item->text().toStdString()) != odd) item->setSelected(false);
  }
}

void TVeloraPrintDialog::EndWith(int result, bool needsSelection) {
  std::vector<int> selected;
  // Rows are gathered in ascending order, whatever order the user clicked them in.
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) selected.push_back(i);
  // The dialog stays open and the record untouched when a page is needed and none is chosen.
  if (needsSelection && selected.empty()) return;
  // Written before done(), so the caller finds the new selection as soon as exec() returns.
  pages_.selected = std::move(selected);
  done(result);
}

}  // namespace zerevuviv
