// The three ways the program speaks to the user: an error box, a progress
// line in the title, and a warning that may ask whether to go on.
#pragma once

#include <string>

#include "messages/Message.h"
#include "options/ViewerOptions.h"
#include "platform/Platform.h"

namespace zerevuviv {

extern const TMessage ErrorCaption;    // "错误信息" / "Error message"
extern const TMessage WarningCaption;  // "报警" / "Warning"

class TMessenger {
 public:
  TMessenger(TPlatform& platform, const TViewerOptions& options) : platform_(platform), options_(options) {}

  bool Chinese() const { return options_.Chinese != 0; }
  const std::string& Pick(const TMessage& message) const { return message.Text(Chinese()); }
  TPlatform& Platform() { return platform_; }

  void ShowError(const std::string& text);
  void ShowError(const TMessage& message) { ShowError(Pick(message)); }
  void ShowProgress(const std::string& text);
  void ShowProgress(const TMessage& message) { ShowProgress(Pick(message)); }
  // 1: go on, 0: the user declined. Without `ask` never blocks and gives 1.
  int Warn(const TMessage& text, bool ask);

 private:
  TPlatform& platform_;
  const TViewerOptions& options_;
};

}  // namespace zerevuviv
