// The dialogs' texts: every label exists in Chinese and in English, chosen
// when the dialog is built; and the OK and Cancel buttons they share.
#pragma once

#include <QString>
#include <Qt>

#include "messages/Message.h"

class QDialog;
class QDialogButtonBox;

namespace zerevuviv {

inline QString DialogText(bool chinese, const char* zh, const char* en) {
  return QString::fromUtf8(chinese ? zh : en);
}

inline QString DialogText(bool chinese, const TMessage& message) {
  return QString::fromStdString(message.Text(chinese));
}

// OK ("确定(&O)" / "&OK") and Cancel ("放弃(&C)" / "&Cancel") of `dialog`,
// accepting and rejecting it.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool chinese, Qt::Orientation orientation = Qt::Horizontal);

}  // namespace zerevuviv
