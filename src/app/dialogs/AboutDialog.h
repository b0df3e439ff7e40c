// The box with the program's name, version, date and credits; the same box
// in both languages.
#pragma once

#include <QDialog>

namespace zerevuviv {

class TAboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutDialog(QWidget* parent);

  // Shows the box modally, unless one is already being shown (a nested
  // event loop may deliver the command again); false then.
  static bool Run(QWidget* parent);
};

}  // namespace zerevuviv
