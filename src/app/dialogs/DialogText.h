// The dialogs' texts: every label exists in Chinese and in English, chosen
// when the dialog is built.
#pragma once

#include <QString>

#include "messages/Message.h"

namespace zerevuviv {

inline QString DialogText(bool chinese, const char* zh, const char* en) {
  return QString::fromUtf8(chinese ? zh : en);
}

inline QString DialogText(bool chinese, const TMessage& message) {
  return QString::fromStdString(message.Text(chinese));
}

}  // namespace zerevuviv
