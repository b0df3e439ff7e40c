#include "dialogs/DialogText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace zerevuviv {

QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool chinese, Qt::Orientation orientation) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, orientation, dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(DialogText(chinese, "确定(&O)", "&OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(DialogText(chinese, "放弃(&C)", "&Cancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace zerevuviv
