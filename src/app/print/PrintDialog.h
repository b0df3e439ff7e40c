// The program's own print dialog: the list of pages to print by their TeX
// page numbers, buttons that select all, none, the odd or the even pages,
// and the buttons that end it to set up the printer, preview, print or
// close. It works on the page list record it is given and copies the list's
// selection back into it when one of those four buttons ends it.
#pragma once

#include <QDialog>

#include "print/PrintPageList.h"

class QListWidget;
class QPushButton;

namespace zerevuviv {

class TVeloraPrintDialog : public QDialog {
  Q_OBJECT

 public:
  // The results besides QDialog::Rejected (Escape, the close box).
  enum Result { SetupResult = 218, PreviewResult = 219, PrintResult = 220, CloseResult = 221 };

  TVeloraPrintDialog(TPageListStruct& pages, bool chinese, QWidget* parent = nullptr);

  QListWidget* PageList() const { return list_; }
  // The buttons by their English command numbers 214 .. 221.
  QPushButton* Button(int id) const;

 private:
  void SelectAll();
  void UnselectAll();
  void KeepItemsOfParity(bool odd);
  // Preview and Print need a chosen page; Setup and Close do not.
  void EndWith(int result, bool needsSelection);

  TPageListStruct& pages_;
  QListWidget* list_;
  QPushButton* buttons_[8] = {};
};

}  // namespace zerevuviv
