// Qt's own texts in the program's language: Chinese from Qt's translation
// in Chinese, Qt's English in English; the program's explicitly set texts
// stay the program's under the translation.
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "dialogs/CjkFontChooser.h"
#include "dialogs/DialogText.h"
#include "fonts/TrueTypeAssignments.h"
#include "platform/QtTranslation.h"

namespace zerevuviv {
namespace {

bool HaveQtChinese() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm");
}

bool HasHanzi(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

// The texts of an edit field's context menu as Qt makes them, without the
// shortcuts after the tab.
QStringList ContextMenuTexts() {
  QLineEdit edit("text");
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text().section('\t', 0, 0);
  return texts;
}

TEST(QtTranslation, QtsOwnTextsAreChineseInChineseAndEnglishInEnglish) {
  if (!HaveQtChinese()) GTEST_SKIP() << "Qt's Chinese translation is not installed";
  for (bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    const TQtTranslation translation(chinese);
    EXPECT_EQ(translation.Installed(), chinese);

    QFileSystemModel files;  // the file dialog's columns
    const QString name = files.headerData(0, Qt::Horizontal).toString();
    const QString modified = files.headerData(3, Qt::Horizontal).toString();
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);  // e.g. the print dialog's Cancel
    const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text();
    const QStringList menu = ContextMenuTexts();
    ASSERT_FALSE(menu.isEmpty());
    if (chinese) {
      for (const QString& text : {name, modified, cancel, menu.front()})
        EXPECT_TRUE(HasHanzi(text)) << text.toStdString();
      // The translated menu keeps its accelerator keys.
      EXPECT_TRUE(menu.front().contains("(&U)")) << menu.front().toStdString();
    } else {
      EXPECT_EQ(name.toStdString(), "Name");
      EXPECT_EQ(modified.toStdString(), "Date Modified");
      EXPECT_EQ(cancel.toStdString(), "Cancel");
      EXPECT_EQ(menu.front().toStdString(), "&Undo");
    }
  }
  // Gone with its object: Qt is English again.
  EXPECT_EQ(QFileSystemModel().headerData(0, Qt::Horizontal).toString(), "Name");
}

TEST(QtTranslation, TheProgramsOwnTextsStayTheProgramsUnderQtsChinese) {
  if (!HaveQtChinese()) GTEST_SKIP() << "Qt's Chinese translation is not installed";
  const TQtTranslation translation(true);
  ASSERT_TRUE(translation.Installed());

  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  NameStandardButtons(buttons, true);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), "确定(&O)");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "放弃(&C)");

  // The face chooser finds its writing system by Qt's (now Chinese) name and
  // still offers Chinese faces only, under the program's labels.
  TLogFont initial;
  ASSERT_TRUE(ChosenLogFont("AR PL UMing CN", 400, false, initial));
  TCjkFontChooser chooser(nullptr, initial, true);
  chooser.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
  EXPECT_EQ(chooser.findChild<QComboBox*>()->currentText(),
            QFontDatabase::writingSystemName(QFontDatabase::SimplifiedChinese));
  const QStringList chineseFaces = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  QAbstractItemModel* faces = chooser.findChildren<QListView*>(QString(), Qt::FindDirectChildrenOnly)[0]->model();
  ASSERT_GT(faces->rowCount(), 0);
  for (int row = 0; row < faces->rowCount(); ++row)
    EXPECT_TRUE(chineseFaces.contains(faces->index(row, 0).data().toString()));
  QStringList labels;
  for (QLabel* label : chooser.findChildren<QLabel*>())
    if (label->isVisibleTo(&chooser)) labels << label->text();
  EXPECT_TRUE(labels.contains("字体(&F)")) << labels.join('|').toStdString();
  EXPECT_TRUE(labels.contains("字形(&Y)")) << labels.join('|').toStdString();
  EXPECT_EQ(chooser.findChildren<QGroupBox*>()[1]->title(), "示例");
  auto* chooserButtons = chooser.findChild<QDialogButtonBox*>();
  EXPECT_EQ(chooserButtons->button(QDialogButtonBox::Cancel)->text(), "放弃(&C)");
}

}  // namespace
}  // namespace zerevuviv
