// The core's platform on the desktop: message boxes of the main window, its
// title, and programs started without waiting. While the view reads a
// document, its progress texts (one for each page of a large document) come
// faster than the eye can read them; they then reach the window at most every
// TitleIntervalMs, and the last one as soon as the reading ends. A box that waits for a started
// program (the one shown right after the start) closes itself when the
// program ends, so that nobody has to guess when to click OK.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/Platform.h"

#include <QMessageBox>

namespace zerevuviv {

class TQtPlatform : public QObject, public TPlatform {
  Q_OBJECT

 public:
  static constexpr int TitleIntervalMs = 25;

  // `window` is the main window: parent of the boxes, owner of the title.
  // Without one, boxes have no parent and the title is only kept. The boxes'
  // buttons speak Chinese or English as `chinese` says.
  explicit TQtPlatform(QWidget* window = nullptr, bool chinese = true);
  ~TQtPlatform() override;

  void SetWindow(QWidget* window) { window_ = window; }
  // While held (a document is being read), titles are shown at most every
  // TitleIntervalMs; releasing shows the last one at once.
  void HoldTitles(bool hold);

  TBoxAnswer MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                        TBoxButtons buttons) override;
  void SetTitle(const std::string& title) override;
  std::string Title() const override { return title_; }
  int StartProgram(const std::vector<std::string>& argv) override;

  bool ProgramRunning() const { return programPid_ > 0; }
  // The box on screen, if any (tests answer it).
  QMessageBox* OpenBox() const { return openBox_; }

 signals:
  // A program started by StartProgram has ended.
  void ProgramFinished(int exitCode);
  // A box is about to wait for the user (tests answer it from here).
  void BoxShown(QMessageBox* box);

 private:
  void PollProgram();
  void ShowTitle();

  QPointer<QWidget> window_;
  bool chinese_;
  std::string title_;
  QElapsedTimer sinceTitle_;  // since the window's title was last set
  QTimer pendingTitle_;       // shows a title that came too soon after the last
  bool holdingTitles_ = false;
  pid_t programPid_ = 0;
  bool boxAwaitsProgram_ = false;  // the next box waits for the program just started
  QTimer programPoll_;
  QPointer<QMessageBox> openBox_;
};

}  // namespace zerevuviv
