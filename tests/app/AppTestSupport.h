// Helpers of the viewer's tests: a frame built as the program builds it, the
// boxes it shows recorded and answered, the commands that arrive recorded.
#pragma once

#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/MainWindow.h"
#include "options/ViewerOptions.h"
#include "support/TempDir.h"

namespace zerevuviv::test {

// The identity path of the programs in the build tree.
std::string BuildProgramPath();

struct TShownBox {
  std::string text, caption;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  std::vector<std::string> buttonTexts;  // as the box shows them, in its order
};

// A frame in one language, shown, with every box it shows recorded and
// answered at once (Yes for a question unless told otherwise) and every
// command number that arrives recorded.
class TFrameFixture {
 public:
  // `programPath`: the identity path (the generator is looked for beside it).
  // Boxes whose text contains `leaveOpen` (when not empty) are left for the
  // program to close.
  explicit TFrameFixture(bool chinese, std::vector<std::string> arguments = {},
                         std::string programPath = BuildProgramPath(), std::string leaveOpen = std::string());

  TMainWindow& Window() { return *window_; }
  TViewerOptions& Options() { return options_; }
  const std::vector<TShownBox>& Boxes() const { return boxes_; }
  const std::vector<int>& Commands() const { return commands_; }
  // The open dialogs shown, each cancelled unless a file was queued for it.
  struct TShownFileDialog {
    std::string title, directory;
    std::vector<std::string> filters;
    std::vector<std::string> labels;  // look in, file name, file type, accept, reject
  };
  const std::vector<TShownFileDialog>& FileDialogs() const { return fileDialogs_; }
  void ChooseFile(const std::string& path) { fileToChoose_ = path; }
  void ClearRecords() { boxes_.clear(), commands_.clear(), fileDialogs_.clear(); }
  void AnswerNo() { answerYes_ = false; }
  // Every other modal dialog (options, page list, inputs, about, TrueType
  // fonts) is handed to `answer` once it shows; without one it is cancelled.
  void AnswerDialogs(std::function<void(QDialog& dialog)> answer) { dialogAnswer_ = std::move(answer); }

 private:
  // The places documents were left at, this frame's own: a frame opens each
  // document as if for the first time.
  TempDir places_;
  TViewerOptions options_;
  std::unique_ptr<TMainWindow> window_;
  std::vector<TShownBox> boxes_;
  std::vector<int> commands_;
  void AnswerFileDialog();
  void AnswerDialog();

  bool answerYes_ = true;
  std::string leaveOpen_;
  std::vector<TShownFileDialog> fileDialogs_;
  std::string fileToChoose_;
  QTimer dialogWatch_;
  std::function<void(QDialog&)> dialogAnswer_;
  bool answering_ = false;
};

// The page view's client area as the screen shows it, one image pixel per
// device pixel.
QImage ViewImage(TMainWindow& window);

}  // namespace zerevuviv::test
