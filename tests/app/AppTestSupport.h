// Helpers of the viewer's tests: a frame built as the program builds it, the
// boxes it shows recorded and answered, the commands that arrive recorded.
#pragma once

#include <QMessageBox>

#include <memory>
#include <string>
#include <vector>

#include "frame/MainWindow.h"
#include "options/ViewerOptions.h"

namespace zerevuviv::test {

// The identity path of the programs in the build tree.
std::string BuildProgramPath();

struct TShownBox {
  std::string text, caption;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
};

// A frame in one language, shown, with every box it shows recorded and
// answered at once (Yes for a question unless told otherwise) and every
// command number that arrives recorded.
class TFrameFixture {
 public:
  explicit TFrameFixture(bool chinese, std::vector<std::string> arguments = {});

  TMainWindow& Window() { return *window_; }
  TViewerOptions& Options() { return options_; }
  const std::vector<TShownBox>& Boxes() const { return boxes_; }
  const std::vector<int>& Commands() const { return commands_; }
  void ClearRecords() { boxes_.clear(), commands_.clear(); }
  void AnswerNo() { answerYes_ = false; }

 private:
  TViewerOptions options_;
  std::unique_ptr<TMainWindow> window_;
  std::vector<TShownBox> boxes_;
  std::vector<int> commands_;
  bool answerYes_ = true;
};

}  // namespace zerevuviv::test
