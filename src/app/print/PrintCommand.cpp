/*
 * Runs the print dialog in a loop and acts on the result it ends with: page setup, preview or
 * printing, all on one QPrinter. The page list is built once per run and passed to each dialog;
 * the selection goes into the session, from which the printouts are made. Printing and preview
 * hide the main window, work while a borrowed screen object lives, let it go and then show the
 * window again.
 */
#include "print/PrintCommand.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QWidget>

#include "print/PrintDialog.h"
#include "print/PrintPreview.h"
#include "print/PrintProgress.h"
#include "print/PrinterJob.h"

namespace zerevuviv {

TPrintCommand::TPrintCommand(TDocumentSession& session, QPrinter& printer, QWidget* mainWindow)
    : session_(session), printer_(printer), mainWindow_(mainWindow) {}

void TPrintCommand::Run() {
  if (!session_.DocOpen()) return;
  TPageListStruct pages = BuildPageListStruct(session_.Document(), session_.PrintSelection());
  // The dialog comes back after each action, with the selection it last
  // copied back, until it is closed or cancelled.
  for (;;) {
    const int result = RunPrintDialog(pages);
    if (result == QDialog::Rejected) return;
    // Recorded before any action, because Print and Preview build their printouts from the
    // session, not from this list. Close records too; only Rejected leaves the session's selection
    // as it was.
    session_.SetPrintSelection(RecordSelection(session_.Document(), pages.selected));
    if (result == TVeloraPrintDialog::SetupResult) {
      SetUpPrinter();
    } else if (result == TVeloraPrintDialog::PreviewResult) {
      Preview();
    } else if (result == TVeloraPrintDialog::PrintResult) {
      Print();
    } else {
      return;
    }
    // A page that could not be read has closed the document: nothing is
    // left to choose from.
    if (!session_.DocOpen()) return;
  }
}

void TPrintCommand::Print() {
  if (!session_.DocOpen()) return;
  const std::string title = PrintJobTitle(session_.DocumentName().value_or(std::string()));
  TZerevuVivdowPrintout printout(title, session_, TPrintMode::Print);
  // The system's print dialog proposes a file named after the job.
  printer_.setDocName(QString::fromStdString(title));
  HideMainWindow();
  TPrintOutcome outcome;
  {
    // Scoped so that the borrowed screen is given back before the main window reappears.
    TBorrowedScreen borrowed(session_, TPrintMode::Print);
    if (ConfirmPrinter()) {
      TPrintProgress progress(QString::fromStdString(title), Chinese(), mainWindow_);
      outcome = PrintOnPrinter(printout, printer_,
                               [&](int page, int pages) { return progress.KeepPrinting(page, pages); });
    }
  }
  ShowMainWindow();
  if (outcome.failure) session_.Messenger().ShowError(*outcome.failure);
}

void TPrintCommand::Preview() {
  if (!session_.DocOpen()) return;
  // Read afresh each time, since Setup may have changed the paper or orientation in printer_.
  const TPrinterCaps caps = PrinterCaps(printer_);
  TZerevuVivdowPrintout printout(std::string(), session_, TPrintMode::Preview);
  {
    TBorrowedScreen borrowed(session_, TPrintMode::Preview);
    RunPreview(printout, caps);
  }
  ShowMainWindow();
}

int TPrintCommand::RunPrintDialog(TPageListStruct& pages) {
  TVeloraPrintDialog dialog(pages, Chinese(), mainWindow_);
  return dialog.exec();
}

void TPrintCommand::SetUpPrinter() {
  QPageSetupDialog setup(&printer_, mainWindow_);
  setup.exec();
}

bool TPrintCommand::ConfirmPrinter() {
  QPrintDialog dialog(&printer_, mainWindow_);
  // The pages come from the program's own dialog.
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  return dialog.exec() == QDialog::Accepted;
}

void TPrintCommand::RunPreview(TZerevuVivdowPrintout& printout, const TPrinterCaps& caps) {
  TModalFrame frame(printout, caps, Chinese(), mainWindow_);
  // Must be set before show(): Qt does not apply a new modality to a window already visible.
  frame.setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  // The frame is a plain widget without an exec() of its own, so this loop waits until Closed ends
  // it.
  QObject::connect(&frame, &TModalFrame::Closed, &loop, &QEventLoop::quit);
  frame.resize(mainWindow_ ? mainWindow_->size() : QSize(640, 800));
  frame.show();
  HideMainWindow();
  loop.exec();
}

void TPrintCommand::HideMainWindow() {
  // A second call finds the window hidden and returns, so the saved quit setting is not
  // overwritten with false.
  if (!mainWindow_ || mainWindow_->isHidden()) return;
  quitOnLastWindowClosed_ = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  mainWindow_->hide();
  hidden_ = true;
}

void TPrintCommand::ShowMainWindow() {
  if (!hidden_) return;
  // Shown before the quit setting is restored, so a visible window exists by the time closing the
  // last one counts again.
  mainWindow_->show();
  QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed_);
  hidden_ = false;
}

}  // namespace zerevuviv
