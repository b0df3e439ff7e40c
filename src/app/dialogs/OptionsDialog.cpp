/*
 * Lets the user edit a record of options as text and copies it back on OK. The constructor fills
 * the widgets from the record and keeps a reference to it, so the record must outlive the dialog.
 * Only accept writes the record, all fields together; Cancel leaves it unchanged. No value is
 * parsed or checked here: resolution and gamma leave as the text typed.
 */
#include "dialogs/OptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogText.h"

namespace zerevuviv {

namespace {

QLineEdit* TextField(QWidget* parent, const std::string& text, std::size_t limit, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setMaxLength(int(limit));
  field->setText(QString::fromStdString(text));
  field->setObjectName(name);
  return field;
}

}  // namespace

TOptionsDialog::TOptionsDialog(QWidget* parent, TOptionsStruct& record, bool chinese)
    : QDialog(parent), record_(record) {
  setWindowTitle(DialogText(chinese, "ZEREVUVIV 系统参数", "ZEREVUVIV options"));

  resolution_ = new QComboBox(this);
  resolution_->setObjectName("resolution");
  resolution_->setEditable(true);
  // Pressing Enter on a typed resolution does not add it to the list; accept still gets it, since
  // it reads the edit text.
  resolution_->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& entry : record.resolutions) resolution_->addItem(QString::fromStdString(entry));
  // The line edit exists only once the box is editable.
  resolution_->lineEdit()->setMaxLength(int(ResolutionTextLimit));
  // Set after the entries, because the first item added to an empty box becomes the current one; a
  // value missing from the list is shown too.
  resolution_->setCurrentText(QString::fromStdString(record.resolution));

  pkPath_ = TextField(this, record.pkPath, PathTextLimit, "pkPath");
  fontDir_ = TextField(this, record.fontDir, PathTextLimit, "fontDir");
  gamma_ = TextField(this, record.gamma, GammaTextLimit, "gamma");
  pkPath_->setMinimumWidth(320);
  save_ = new QCheckBox(DialogText(chinese, " 参数存盘(&S)", " &Save options"), this);
  save_->setObjectName("save");
  save_->setChecked(record.save != 0);

  auto* form = new QFormLayout;
  form->addRow(DialogText(chinese, "字库分辨率 (DPI)", "Resolution (DPI)"), resolution_);
  form->addRow(DialogText(chinese, "PK 字库路径", "Path for PK fonts"), pkPath_);
  form->addRow(DialogText(chinese, "中文字库路径", "Path for Chinese fonts"), fontDir_);
  form->addRow(DialogText(chinese, "显示辉度修正", "Gamma correction"), gamma_);
  form->addRow(QString(), save_);

  auto* buttons = OkCancelButtons(this, chinese);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void TOptionsDialog::accept() {
  record_.resolution = resolution_->currentText().toStdString();
  record_.pkPath = pkPath_->text().toStdString();
  record_.fontDir = fontDir_->text().toStdString();
  record_.gamma = gamma_->text().toStdString();
  record_.save = save_->isChecked() ? 1 : 0;
  QDialog::accept();
}

}  // namespace zerevuviv
