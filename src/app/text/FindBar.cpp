/*
 * Builds the find tool bar and turns its input into signals: typing gives TextEdited, while the
 * actions and the keys caught by eventFilter ask for the previous or next place or for closing.
 * The listener answers through Open, ShowProgress, HideProgress and SetNotFound, which change only
 * what the bar shows.
 */
#include "text/FindBar.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace zerevuviv {

namespace {

constexpr int EditWidthChars = 30;
constexpr int ProgressWidth = 160;  // pixels

struct TBarTexts {
  const char* label;
  const char* previous;
  const char* next;
  const char* close;
};
const TBarTexts English{"Find:", "Previous", "Next", "Close"};
const TBarTexts Chinese{"查找:", "上一处", "下一处", "关闭"};

}  // namespace

TFindBar::TFindBar(bool chinese, QWidget* parent) : QToolBar(parent) {
  const TBarTexts& texts = chinese ? Chinese : English;
  setObjectName("findBar");
  setMovable(false);
  setFloatable(false);
  toggleViewAction()->setVisible(false);
  addWidget(new QLabel(QString::fromUtf8(texts.label), this));
  edit_ = new QLineEdit(this);
  edit_->setObjectName("findText");
  edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * EditWidthChars);
  edit_->installEventFilter(this);
  addWidget(edit_);
  // textEdited fires for the user's edits only; a setText from code would not start a search.
  connect(edit_, &QLineEdit::textEdited, this, &TFindBar::TextEdited);
  connect(addAction(QString::fromUtf8(texts.previous)), &QAction::triggered, this, &TFindBar::PreviousRequested);
  connect(addAction(QString::fromUtf8(texts.next)), &QAction::triggered, this, &TFindBar::NextRequested);
  progress_ = new QProgressBar(this);
  progress_->setFixedWidth(ProgressWidth);
  // A tool bar shows and hides an added widget through the QAction that addWidget returns, so
  // visibility is set on that action here and in ShowProgress and HideProgress.
  addWidget(progress_)->setVisible(false);
  connect(addAction(QString::fromUtf8(texts.close)), &QAction::triggered, this, &TFindBar::CloseRequested);
}

void TFindBar::Open() {
  show();
  edit_->setFocus(Qt::ShortcutFocusReason);
  edit_->selectAll();
}

void TFindBar::ShowProgress(int done, int total) {
  // A total of 0 gives the range 0 to 0, which Qt shows as a busy bar without a percentage.
  progress_->setRange(0, total);
  progress_->setValue(done);
  for (QAction* action : actions())
    if (widgetForAction(action) == progress_) action->setVisible(true);
}

void TFindBar::HideProgress() {
  for (QAction* action : actions())
    if (widgetForAction(action) == progress_) action->setVisible(false);
}

void TFindBar::SetNotFound(bool notFound) {
  edit_->setStyleSheet(notFound ? "QLineEdit { background: #ffd0d0; }" : QString());
}

// Enter and F3 find the next place, with Shift the previous; Escape closes.
bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_ || event->type() != QEvent::KeyPress) return QToolBar::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool shift = key->modifiers() & Qt::ShiftModifier;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
      if (shift)
        emit PreviousRequested();
      else
        emit NextRequested();
      // True ends the event here, so the line edit does not handle the key as well.
      return true;
    case Qt::Key_Escape:
      emit CloseRequested();
      return true;
    default:
      // The line edit still gets the other keys, so typing and cursor movement work as usual.
      return false;
  }
}

}  // namespace zerevuviv
