/*
 * Gives standard buttons the program's own labels in the chosen language. Both NameStandardButtons
 * overloads walk a box's buttons and ask StandardButtonText for each label. OkCancelButtons builds
 * a pair, names it the same way and wires it to the dialog.
 */
#include "dialogs/DialogText.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>

namespace zerevuviv {

QString StandardButtonText(QDialogButtonBox::StandardButton button, bool chinese) {
  switch (button) {
    case QDialogButtonBox::Ok: return DialogText(chinese, "确定(&O)", "&OK");
    case QDialogButtonBox::Cancel: return DialogText(chinese, "放弃(&C)", "&Cancel");
    case QDialogButtonBox::Yes: return DialogText(chinese, "是(&Y)", "&Yes");
    case QDialogButtonBox::No: return DialogText(chinese, "否(&N)", "&No");
    default: return QString();
  }
}

void NameStandardButtons(QDialogButtonBox& buttons, bool chinese) {
  for (QAbstractButton* button : buttons.buttons()) {
    const QString text = StandardButtonText(buttons.standardButton(button), chinese);
    // A button outside the four known kinds, a custom one included, yields an empty text and keeps
    // the label it has.
    if (!text.isEmpty()) button->setText(text);
  }
}

void NameStandardButtons(QMessageBox& box, bool chinese) {
  for (QAbstractButton* button : box.buttons()) {
    // Both kinds of box number their standard buttons alike.
    const auto which = QDialogButtonBox::StandardButton(int(box.standardButton(button)));
    const QString text = StandardButtonText(which, chinese);
    if (!text.isEmpty()) button->setText(text);
  }
}

QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool chinese, Qt::Orientation orientation) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, orientation, dialog);
  NameStandardButtons(*buttons, chinese);
  // The slot is virtual, so an override in the derived dialog runs and can copy its fields out
  // before closing.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace zerevuviv
