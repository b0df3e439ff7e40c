// The find bar at the bottom of the window: the text to find (typed or
// composed with an input method), previous and next, the progress of a
// search through a long document, and a close button. It only reports what
// the user does; the search is TTextFind's.
#pragma once

#include <QToolBar>

class QLineEdit;
class QProgressBar;
class QToolButton;

namespace zerevuviv {

class TFindBar : public QToolBar {
  Q_OBJECT

 public:
  TFindBar(bool chinese, QWidget* parent);

  QLineEdit* Edit() const { return edit_; }
  QProgressBar* Progress() const { return progress_; }
  // Shows the bar with the keyboard in its text, all of it selected.
  void Open();
  // Pages searched of all, while a search runs; hidden otherwise.
  void ShowProgress(int done, int total);
  void HideProgress();
  // Marks the text when nothing was found.
  void SetNotFound(bool notFound);

 signals:
  void TextEdited(const QString& text);
  void NextRequested();
  void PreviousRequested();
  void CloseRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* edit_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

}  // namespace zerevuviv
