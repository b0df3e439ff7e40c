// The dialogs' texts: every label exists in Chinese and in English, chosen
// when the dialog is built; and the standard buttons that the dialogs and the
// message boxes share.
#pragma once

#include <QDialogButtonBox>
#include <QString>
#include <Qt>

#include "messages/Message.h"

class QDialog;
class QMessageBox;

namespace zerevuviv {

inline QString DialogText(bool chinese, const char* zh, const char* en) {
  return QString::fromUtf8(chinese ? zh : en);
}

inline QString DialogText(bool chinese, const TMessage& message) {
  return QString::fromStdString(message.Text(chinese));
}

// The program's text of a standard button, the same in every dialog and box
// whatever Qt's translation says: OK "确定(&O)" / "&OK", Cancel "放弃(&C)" / "&Cancel", Yes
// "是(&Y)" / "&Yes", No "否(&N)" / "&No"; empty for any other.
QString StandardButtonText(QDialogButtonBox::StandardButton button, bool chinese);
// Gives the standard buttons of a button box or a message box those texts.
void NameStandardButtons(QDialogButtonBox& buttons, bool chinese);
void NameStandardButtons(QMessageBox& box, bool chinese);

// OK and Cancel of `dialog`, accepting and rejecting it.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool chinese, Qt::Orientation orientation = Qt::Horizontal);

}  // namespace zerevuviv
