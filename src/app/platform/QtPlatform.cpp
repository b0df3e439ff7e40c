#include "platform/QtPlatform.h"

#include <QMessageBox>

#include "dialogs/DialogText.h"
#include "platform/PrintableText.h"
#include "platform/ProgramStart.h"

namespace zerevuviv {

namespace {

constexpr int ProgramPollMs = 200;  // how often a started program is looked at

QMessageBox::Icon QtIcon(TBoxIcon icon) {
  switch (icon) {
    case TBoxIcon::Information: return QMessageBox::Information;
    case TBoxIcon::Question: return QMessageBox::Question;
    case TBoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

TQtPlatform::TQtPlatform(QWidget* window, bool chinese) : window_(window), chinese_(chinese) {
  programPoll_.setInterval(ProgramPollMs);
  connect(&programPoll_, &QTimer::timeout, this, &TQtPlatform::PollProgram);
  pendingTitle_.setSingleShot(true);
  connect(&pendingTitle_, &QTimer::timeout, this, &TQtPlatform::ShowTitle);
}

TQtPlatform::~TQtPlatform() {
  // A generator still running goes on by itself; it is not ours to stop.
}

TBoxAnswer TQtPlatform::MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                                   TBoxButtons buttons) {
  // Names from documents and files stand in these texts: shown as plain
  // text (no markup) with control bytes and broken UTF-8 escaped.
  QMessageBox box(QtIcon(icon), QString::fromStdString(PrintableText(caption)),
                  QString::fromStdString(PrintableText(text, true)),
                  buttons == TBoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                  window_.data());
  box.setTextFormat(Qt::PlainText);
  NameStandardButtons(box, chinese_);
  if (buttons == TBoxButtons::YesNo) box.setDefaultButton(QMessageBox::Yes);
  const bool waitsForProgram = boxAwaitsProgram_ && ProgramRunning();
  boxAwaitsProgram_ = false;
  QMetaObject::Connection closer;
  if (waitsForProgram) closer = connect(this, &TQtPlatform::ProgramFinished, &box, [&box] { box.accept(); });
  openBox_ = &box;
  emit BoxShown(&box);
  const int answer = box.result() != 0 ? box.result() : box.exec();
  openBox_ = nullptr;
  disconnect(closer);
  if (buttons == TBoxButtons::Ok) return TBoxAnswer::Ok;
  return answer == QMessageBox::Yes ? TBoxAnswer::Yes : TBoxAnswer::No;
}

void TQtPlatform::SetTitle(const std::string& title) {
  title_ = title;
  if (holdingTitles_ && sinceTitle_.isValid() && sinceTitle_.elapsed() < TitleIntervalMs) {
    if (!pendingTitle_.isActive()) pendingTitle_.start(int(TitleIntervalMs - sinceTitle_.elapsed()));
    return;
  }
  ShowTitle();
}

void TQtPlatform::HoldTitles(bool hold) {
  // The first progress text of a reading shows at once.
  if (hold && !holdingTitles_) sinceTitle_.invalidate();
  holdingTitles_ = hold;
  if (!hold && pendingTitle_.isActive()) ShowTitle();
}

// The window manager draws the title as soon as the property changes, so a
// progress text shows while the work goes on.
void TQtPlatform::ShowTitle() {
  pendingTitle_.stop();
  sinceTitle_.start();
  if (window_) window_->setWindowTitle(QString::fromStdString(PrintableText(title_)));
}

int TQtPlatform::StartProgram(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  const int result = SpawnProgram(argv, pid);
  if (result != ProgramStarted) return result;
  // One program at a time is watched; an earlier one runs on unwatched.
  programPid_ = pid;
  boxAwaitsProgram_ = true;
  programPoll_.start();
  return result;
}

void TQtPlatform::PollProgram() {
  int exitCode = 0;
  if (programPid_ <= 0 || !ProgramHasEnded(programPid_, exitCode)) return;
  programPid_ = 0;
  programPoll_.stop();
  emit ProgramFinished(exitCode);
}

}  // namespace zerevuviv
