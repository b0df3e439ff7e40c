// The options dialog: resolution, PK path, Chinese font path, gamma and the
// box that saves them into the options file.
#pragma once

#include <QDialog>

#include "options/OptionsStruct.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zerevuviv {

class TOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows `record`; OK copies the controls back into it.
  TOptionsDialog(QWidget* parent, TOptionsStruct& record, bool chinese);

  void accept() override;

 private:
  TOptionsStruct& record_;
  QComboBox* resolution_;
  QLineEdit* pkPath_;
  QLineEdit* fontDir_;
  QLineEdit* gamma_;
  QCheckBox* save_;
};

}  // namespace zerevuviv
