// The Print command: the print dialog, shown again after each Setup,
// Preview and Print until the user closes it, with the printing and the
// preview it starts. The pages chosen are recorded in the session, so the
// next Print command for the same document starts with them.
//
// Printing and the preview borrow the screen (print mode, zoom, display
// list) and give it back: the same page at the same zoom and scroll
// position. A printer that fails says so in a message; the document stays
// open.
#pragma once

#include <QPrinter>

#include "print/PrintPageList.h"
#include "print/Printout.h"
#include "session/DocumentSession.h"

class QWidget;

namespace zerevuviv {

class TPrintCommand {
 public:
  // mainWindow is hidden while printing and previewing (none: nothing is
  // hidden); it is also the parent of the dialogs.
  TPrintCommand(TDocumentSession& session, QPrinter& printer, QWidget* mainWindow);
  virtual ~TPrintCommand() = default;

  // The whole command; nothing without an open document.
  void Run();
  // Prints the chosen pages after the system's print dialog.
  void Print();
  // Shows the first chosen page as it would be printed, until the preview
  // window is closed.
  void Preview();

 protected:
  // The interactive steps, one virtual each so that tests can script them.
  // The print dialog over the page list: a TVeloraPrintDialog result or
  // QDialog::Rejected.
  virtual int RunPrintDialog(TPageListStruct& pages);
  // The printer setup (paper, orientation).
  virtual void SetUpPrinter();
  // The system's print dialog; false when it was cancelled.
  virtual bool ConfirmPrinter();
  // Runs the preview frame until the user closes it; hides the main window
  // once the frame is shown.
  virtual void RunPreview(TZerevuVivdowPrintout& printout, const TPrinterCaps& caps);

  // While the main window is hidden, closing a dialog or the preview closes
  // the last visible window, which must not end the program.
  void HideMainWindow();
  void ShowMainWindow();
  bool Chinese() const { return session_.Options().Chinese != 0; }

  TDocumentSession& session_;
  QPrinter& printer_;
  QWidget* mainWindow_;

 private:
  bool hidden_ = false;
  bool quitOnLastWindowClosed_ = true;
};

}  // namespace zerevuviv
