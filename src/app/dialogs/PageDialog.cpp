#include "dialogs/PageDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/DialogText.h"

namespace zerevuviv {

TPageDialog::TPageDialog(QWidget* parent, TPageStruct& record, bool chinese) : QDialog(parent), record_(record) {
  setWindowTitle(DialogText(chinese, "选择页号", "Goto selected page number"));

  // Items flow down a column and on into the next; the horizontal scroll bar
  // stays even when every column fits.
  list_ = new QListWidget(this);
  list_->setObjectName("pages");
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setMinimumSize(320, 140);  // wide enough for the caption
  // Every column is as wide as the widest item, so that no text is cut.
  int widest = 0;
  for (const std::string& item : record.items) {
    const QString text = QString::fromStdString(item);
    list_->addItem(text);
    widest = std::max(widest, list_->fontMetrics().horizontalAdvance(text));
  }
  list_->setGridSize(QSize(widest + 16, list_->fontMetrics().height() + 2));
  for (int position : record.selected) {
    if (QListWidgetItem* item = list_->item(position)) {
      item->setSelected(true);
      list_->setCurrentItem(item);
      list_->scrollToItem(item);
    }
  }
  connect(list_, &QListWidget::itemDoubleClicked, this, &TPageDialog::accept);

  auto* buttons = OkCancelButtons(this, chinese);
  buttons->setCenterButtons(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
}

void TPageDialog::accept() {
  record_.selected.clear();
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->isSelected()) record_.selected.push_back(i);
  }
  QDialog::accept();
}

}  // namespace zerevuviv
