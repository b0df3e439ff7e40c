/*
 * Runs the viewer's main window in a test with nobody at the keyboard, answering what it shows
 * along two paths. Message boxes arrive through the platform's BoxShown signal and are copied,
 * then closed, in the connected function. Other dialogs are found by a 10 ms timer that looks at
 * the active modal widget. Both paths are set up before the window is first shown, and they read
 * the test's chosen answers at the moment of answering, so a test can change them between
 * commands.
 */
#include "AppTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "options/OptionParser.h"
#include "view/PageView.h"

namespace zerevuviv::test {

std::string BuildProgramPath() { return std::string(ZEREVUVIV_BIN_DIR) + "/zerevuviv.EXE"; }

TFrameFixture::TFrameFixture(bool chinese, std::vector<std::string> arguments, std::string programPath,
                             std::string leaveOpen)
    : leaveOpen_(std::move(leaveOpen)) {
  const std::string& path = programPath;
  std::vector<const char*> argv{path.c_str()};
  if (!chinese) argv.push_back("-e");
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  EXPECT_FALSE(ParseOptions(options_, int(argv.size()), argv.data()).has_value());
  // Set before the window is made, so that it starts with this frame's own directory. The variable
  // belongs to the whole process and keeps its value until the next frame replaces it.
  qputenv("XDG_STATE_HOME", places_.Path().c_str());
  window_ = std::make_unique<TMainWindow>(options_, path);
  QObject::connect(&window_->Platform(), &TQtPlatform::BoxShown, [this](QMessageBox* box) {
    std::vector<std::string> buttonTexts;
    for (QAbstractButton* button : box->buttons()) buttonTexts.push_back(button->text().toStdString());
    boxes_.push_back({box->text().toStdString(), box->windowTitle().toStdString(), box->icon(),
                      box->standardButtons(), buttonTexts});
    if (!leaveOpen_.empty() && box->text().toStdString().find(leaveOpen_) != std::string::npos) return;
    // A box with a Yes button counts as a question; any other is closed with Ok.
    const bool question = box->standardButtons() & QMessageBox::Yes;
    box->done(question ? (answerYes_ ? QMessageBox::Yes : QMessageBox::No) : QMessageBox::Ok);
  });
  QObject::connect(window_.get(), &TMainWindow::CommandDispatched, [this](int number) { commands_.push_back(number); });
  // A file dialog runs its own loop; it is answered from a timer.
  dialogWatch_.setInterval(10);
  QObject::connect(&dialogWatch_, &QTimer::timeout, [this] {
    AnswerFileDialog();
    AnswerDialog();
  });
  dialogWatch_.start();
  window_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

void TFrameFixture::AnswerFileDialog() {
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (!dialog || !dialog->isVisible()) return;
  TShownFileDialog shown{dialog->windowTitle().toStdString(), dialog->directory().absolutePath().toStdString(), {}};
  for (const QString& filter : dialog->nameFilters()) shown.filters.push_back(filter.toStdString());
  for (const auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept,
                           QFileDialog::Reject})
    shown.labels.push_back(dialog->labelText(label).toStdString());
  fileDialogs_.push_back(shown);
  if (fileToChoose_.empty()) {
    dialog->reject();
    return;
  }
  // A queued file serves one dialog: it is cleared here, and the next dialog is cancelled unless
  // another is queued.
  dialog->selectFile(QString::fromStdString(fileToChoose_));
  fileToChoose_.clear();
  // QFileDialog makes accept protected, while QDialog has it public; the call is virtual and still
  // reaches the file dialog's own version.
  static_cast<QDialog*>(dialog)->accept();
}

void TFrameFixture::AnswerDialog() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!dialog || !dialog->isVisible() || answering_) return;
  // File dialogs have their own function, and a message box seen here may be one that leaveOpen_
  // keeps for the program to close.
  if (qobject_cast<QFileDialog*>(dialog) || qobject_cast<QMessageBox*>(dialog)) return;
  answering_ = true;  // an answer may run a dialog of its own
  // A handler that returns with its dialog still open is called again at a later tick.
  if (dialogAnswer_) {
    dialogAnswer_(*dialog);
  } else {
    dialog->reject();
  }
  answering_ = false;
}

QImage ViewImage(TMainWindow& window) {
  QWidget* viewport = window.View().viewport();
  return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace zerevuviv::test
