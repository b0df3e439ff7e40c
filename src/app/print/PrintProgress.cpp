/*
 * Keeps a modal progress dialog up to date page by page and tells the print job whether to go on.
 */
#include "print/PrintProgress.h"

#include <algorithm>

#include <QCoreApplication>

#include "dialogs/DialogText.h"
#include "messages/Message.h"

namespace zerevuviv {

TPrintProgress::TPrintProgress(const QString& title, bool chinese, QWidget* parent)
    : QProgressDialog(parent), chinese_(chinese) {
  setWindowTitle(title);
  setCancelButtonText(StandardButtonText(QDialogButtonBox::Cancel, chinese));
  setWindowModality(Qt::ApplicationModal);
  setMinimumDuration(0);
  setAutoClose(false);
  setAutoReset(false);
}

bool TPrintProgress::KeepPrinting(int page, int pages) {
  // A maximum of 0 would turn the bar into a busy indicator.
  setMaximum(std::max(pages, 1));
  const TMessage text = FormatPair("正在打印第%d页, 共%d页", "Printing page %d of %d", page, pages);
  setLabelText(QString::fromStdString(text.Text(chinese_)));
  // The bar counts finished pages: at page 3 of 5 it stands at 2.
  setValue(page - 1);
  if (!isVisible()) show();
  // The Cancel button can be pressed between two pages.
  QCoreApplication::processEvents();
  return !wasCanceled();
}

}  // namespace zerevuviv
