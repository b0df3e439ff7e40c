// A one-line input with a prompt: the page number and the zoom factor.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace zerevuviv {

class TInputDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int BufferLength = 255;  // characters the edit field holds

  // Starts with `buffer` in the edit field; OK copies the edited text back.
  TInputDialog(QWidget* parent, const QString& title, const QString& prompt, std::string& buffer);

  void accept() override;

 private:
  std::string& buffer_;
  QLineEdit* edit_;
};

}  // namespace zerevuviv
