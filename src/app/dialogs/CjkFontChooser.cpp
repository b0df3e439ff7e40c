#include "dialogs/CjkFontChooser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "dialogs/DialogText.h"
#include "fonts/TrueTypeAssignments.h"

namespace zerevuviv {

namespace {

// The dialog's own widgets in the order it creates them: face, style, size.
template <class TWidget>
TWidget* NthChild(QWidget* dialog, int n) {
  const QList<TWidget*> children = dialog->findChildren<TWidget*>(QString(), Qt::FindDirectChildrenOnly);
  return n < children.size() ? children[n] : nullptr;
}

void Hide(QWidget* widget) {
  if (widget != nullptr) widget->hide();
}

// The label that names `widget` (its buddy), if any.
QLabel* LabelOf(QWidget* dialog, QWidget* widget) {
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    if (widget != nullptr && label->buddy() == widget) return label;
  }
  return nullptr;
}

}  // namespace

TCjkFontChooser::TCjkFontChooser(QWidget* parent, const TLogFont& initial, bool chinese) : QFontDialog(parent) {
  setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::ScalableFonts);
  setWindowTitle(DialogText(chinese, "为当前字体选择一个TrueType字库", "Select a font for current ziti"));
  ShowChineseFacesOnly();
  HideSizeAndEffects();
  NameControls(chinese);
  // The size is not the user's to choose: the sample shows a size that fits its box.
  QFont font(QString::fromStdString(initial.FaceName()));
  font.setPixelSize(SamplePixels);
  if (initial.lfWeight > 0) font.setWeight(QFont::Weight(initial.lfWeight));
  font.setItalic(initial.lfItalic != 0);
  setCurrentFont(font);
  if (auto* sample = findChild<QLineEdit*>("qt_fontDialog_sampleEdit")) {
    sample->setText(QString::fromUtf8(SampleText));
    sample->setMinimumHeight(2 * SamplePixels);
  }
}

// The writing-system box filters the face list; it is set to simplified
// Chinese and hidden, so only faces with GB2312 characters are offered.
void TCjkFontChooser::ShowChineseFacesOnly() {
  QComboBox* writingSystems = NthChild<QComboBox>(this, 0);
  if (writingSystems == nullptr) return;
  const int index = writingSystems->findText(QFontDatabase::writingSystemName(QFontDatabase::SimplifiedChinese));
  if (index >= 0) {
    writingSystems->setCurrentIndex(index);
    emit writingSystems->activated(index);  // the dialog follows the user's choice only
  }
  Hide(LabelOf(this, writingSystems));
  Hide(writingSystems);
}

void TCjkFontChooser::HideSizeAndEffects() {
  // Face, style and size each have an edit field, a list and a label.
  QLineEdit* sizeEdit = NthChild<QLineEdit>(this, 2);
  QListView* sizeList = NthChild<QListView>(this, 2);
  Hide(LabelOf(this, sizeList));
  Hide(LabelOf(this, sizeEdit));
  Hide(sizeEdit);
  Hide(sizeList);
  // The first group holds the effects, the second the sample.
  Hide(NthChild<QGroupBox>(this, 0));
}

// The chooser's labels and buttons are the program's, like those of its other dialogs.
void TCjkFontChooser::NameControls(bool chinese) {
  if (QLabel* face = LabelOf(this, NthChild<QListView>(this, 0))) face->setText(DialogText(chinese, "字体(&F)", "&Font"));
  if (QLabel* style = LabelOf(this, NthChild<QListView>(this, 1))) {
    style->setText(DialogText(chinese, "字形(&Y)", "Font st&yle"));
  }
  if (QGroupBox* sample = NthChild<QGroupBox>(this, 1)) sample->setTitle(DialogText(chinese, "示例", "Sample"));
  if (auto* buttons = findChild<QDialogButtonBox*>()) NameStandardButtons(*buttons, chinese);
}

bool TCjkFontChooser::Chosen(TLogFont& logFont) const {
  const QFont font = selectedFont().family().isEmpty() ? currentFont() : selectedFont();
  const bool italic = font.italic() || font.style() != QFont::StyleNormal;
  return ChosenLogFont(font.family().toStdString(), int(font.weight()), italic, logFont);
}

bool ChooseCjkFace(QWidget* parent, const TLogFont& initial, bool chinese, TLogFont& chosen) {
  TCjkFontChooser chooser(parent, initial, chinese);
  return chooser.exec() == QDialog::Accepted && chooser.Chosen(chosen);
}

}  // namespace zerevuviv
