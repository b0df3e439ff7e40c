// The list of shown pages by their TeX page numbers, to pick one.
#pragma once

#include <QDialog>

#include "session/PageNavigation.h"

class QListWidget;

namespace zerevuviv {

class TPageDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows the items of `record` with its selection; OK copies the selection
  // back into it.
  TPageDialog(QWidget* parent, TPageStruct& record, bool chinese);

  void accept() override;

 private:
  TPageStruct& record_;
  QListWidget* list_;
};

}  // namespace zerevuviv
