// What the user sees while a job prints: which page of how many, and a
// Cancel button that stops the job before the next page.
#pragma once

#include <QProgressDialog>

namespace zerevuviv {

class TPrintProgress : public QProgressDialog {
  Q_OBJECT

 public:
  TPrintProgress(const QString& title, bool chinese, QWidget* parent = nullptr);

  // Shows page `page` of `pages` as the one printing now; false once the
  // user has cancelled.
  bool KeepPrinting(int page, int pages);

 private:
  bool chinese_;
};

}  // namespace zerevuviv
