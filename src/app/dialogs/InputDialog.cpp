/*
 * Edits one line of text held by the caller. The constructor fills the field from the caller's
 * string and keeps a reference to it, so the string must outlive the dialog. Only accept writes it
 * back; Cancel leaves it as it was.
 */
#include "dialogs/InputDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zerevuviv {

TInputDialog::TInputDialog(QWidget* parent, const QString& title, const QString& prompt, std::string& buffer)
    : QDialog(parent), buffer_(buffer) {
  setWindowTitle(title);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("input");
  // The limit is set before the text, so a longer starting string is cut to 255 characters.
  edit_->setMaxLength(BufferLength);
  edit_->setText(QString::fromStdString(buffer));
  edit_->selectAll();
  edit_->setMinimumWidth(240);
  auto* label = new QLabel(prompt, this);
  label->setBuddy(edit_);

  // The buttons of the class library's input dialog, the same in both languages.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("&OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("&Cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &TInputDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TInputDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(edit_);
  layout->addWidget(buttons);
}

void TInputDialog::accept() {
  buffer_ = edit_->text().toStdString();
  QDialog::accept();
}

}  // namespace zerevuviv
