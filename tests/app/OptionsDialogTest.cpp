// The options dialog shows the record it is given and hands back what the
// user typed, in both languages.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "dialogs/OptionsDialog.h"

namespace zerevuviv {
namespace {

// Gathers the texts of the dialog's labels, wherever they sit, in the order Qt lists its children.
// A label added anywhere in the dialog, or created in another order, changes the result and needs
// the expected lists below changed too.
QStringList FormLabels(QDialog& dialog) {
  QStringList labels;
  for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  return labels;
}

// The role picks the button, so one lookup serves both languages. It expects a single button box
// in the dialog.
QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// The texts expected in one language. The labels must be in the order in which FormLabels finds
// them, and the leading space in the save text is part of the comparison.
struct LanguageCase {
  bool chinese;
  QString caption, ok, cancel, save;
  QStringList labels;
};

const std::vector<LanguageCase> Languages = {
    {false, "ZEREVUVIV options", "&OK", "&Cancel", " &Save options",
     {"Resolution (DPI)", "Path for PK fonts", "Path for Chinese fonts", "Gamma correction"}},
    {true, "ZEREVUVIV 系统参数", "确定(&O)", "放弃(&C)", " 参数存盘(&S)",
     {"字库分辨率 (DPI)", "PK 字库路径", "中文字库路径", "显示辉度修正"}},
};

TEST(OptionsDialog, ShowsTheRecordWithItsTextsInBothLanguages) {
  TViewerOptions options;
  // The numbers are chosen to show the formatting: the record turns 360 into "360.00" with two
  // decimals and 1.5 into "1.5000" with four.
  options.ResX = 360;
  options.PkPathTemplate = "/fonts/PIXEL/DPI$d";
  options.FontDir = "/fonts/HZFONTS";
  options.Gamma = 1.5;
  for (const LanguageCase& language : Languages) {
    SCOPED_TRACE(language.chinese ? "Chinese" : "English");
    // Built anew for each language from the same options, so nothing carries over from the dialog
    // before.
    TOptionsStruct record = MakeOptionsStruct(options);
    TOptionsDialog dialog(nullptr, record, language.chinese);
    EXPECT_EQ(dialog.windowTitle(), language.caption);
    EXPECT_EQ(FormLabels(dialog), language.labels);
    EXPECT_EQ(Button(dialog, QDialogButtonBox::Ok)->text(), language.ok);
    EXPECT_EQ(Button(dialog, QDialogButtonBox::Cancel)->text(), language.cancel);
    auto* save = dialog.findChild<QCheckBox*>("save");
    EXPECT_EQ(save->text(), language.save);
    // Saving has to be asked for each time: the box starts unchecked.
    EXPECT_FALSE(save->isChecked());

    auto* resolution = dialog.findChild<QComboBox*>("resolution");
    // The resolution in use is expected at index 3, the last of four entries, and is also the
    // current one. The count is asserted first because the entry is then read by its index.
    ASSERT_EQ(resolution->count(), 4);
    EXPECT_EQ(resolution->itemText(3), "360.00");
    EXPECT_EQ(resolution->currentText(), "360.00");
    // The combo box has a line edit because it is editable; a typed resolution may have up to nine
    // characters.
    EXPECT_EQ(resolution->lineEdit()->maxLength(), 9);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("pkPath")->text(), "/fonts/PIXEL/DPI$d");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("pkPath")->maxLength(), 255);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("fontDir")->text(), "/fonts/HZFONTS");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("gamma")->text(), "1.5000");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("gamma")->maxLength(), 9);
  }
}

TEST(OptionsDialog, OkHandsBackWhatWasTypedAndCancelNothing) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TViewerOptions options;
    TOptionsStruct record = MakeOptionsStruct(options);
    // A copy taken before the dialog opens, since the record itself may be changed. It gives
    // Cancel its expected values and also those of the field that is not edited.
    const TOptionsStruct before = record;
    TOptionsDialog dialog(nullptr, record, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* resolution = dialog.findChild<QComboBox*>("resolution");
    resolution->setCurrentIndex(1);  // "300" from the list
    auto* gamma = dialog.findChild<QLineEdit*>("gamma");
    // Selecting the old text makes the typing replace it; otherwise "0.7" would be inserted into
    // the existing number.
    gamma->selectAll();
    QTest::keyClicks(gamma, "0.7");
    auto* pkPath = dialog.findChild<QLineEdit*>("pkPath");
    pkPath->clear();
    QTest::keyClicks(pkPath, "/my/pk/DPI$d");
    auto* save = dialog.findChild<QCheckBox*>("save");
    QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(8, save->height() / 2));  // on the box itself
    QTest::mouseClick(Button(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    if (ok) {
      // The texts come back exactly as chosen or typed: "300" does not become "300.00", nor "0.7"
      // "0.7000". Turning them into numbers is left to the code that takes the record.
      EXPECT_EQ(record.resolution, "300");
      EXPECT_EQ(record.gamma, "0.7");
      EXPECT_EQ(record.pkPath, "/my/pk/DPI$d");
      // This field was not touched, so OK must hand it back unchanged.
      EXPECT_EQ(record.fontDir, before.fontDir);
      EXPECT_EQ(record.save, 1);
    } else {
      EXPECT_EQ(record.resolution, before.resolution);
      EXPECT_EQ(record.gamma, before.gamma);
      EXPECT_EQ(record.pkPath, before.pkPath);
      // The box was ticked before Cancel, yet the record keeps 0, so a cancelled dialog does not
      // ask for saving either.
      EXPECT_EQ(record.save, 0);
    }
  }
}

// The dialog itself does not judge the values: "-5" is accepted and handed back. The separate
// check on the record is what rejects it, so a caller has to run CheckOptionsStruct after OK.
TEST(OptionsDialog, ATypedResolutionIsTakenAsTyped) {
  TViewerOptions options;
  TOptionsStruct record = MakeOptionsStruct(options);
  TOptionsDialog dialog(nullptr, record, true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QLineEdit* edit = dialog.findChild<QComboBox*>("resolution")->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, "-5");
  QTest::keyClick(edit, Qt::Key_Return);  // Return in the field presses the default button
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(record.resolution, "-5");
  // A value here means the check found an error; an empty result would mean the record passed. The
  // assertion also guards the access on the next line.
  ASSERT_TRUE(CheckOptionsStruct(record).has_value());
  EXPECT_EQ(CheckOptionsStruct(record)->chinese, "Invalid resolution!");
}

}  // namespace
}  // namespace zerevuviv
