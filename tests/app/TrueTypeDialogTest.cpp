// The TrueType assignment dialog: its 27 lines, Define and Remove on the
// selected lines, OK writing the assignment file and Cancel reading it back;
// and the face chooser it starts.
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dialogs/CjkFontChooser.h"
#include "dialogs/TrueTypeDialog.h"
#include "platform/QtPlatform.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// Reads in binary mode, so two results compare byte for byte. A file that can't be opened gives an
// empty vector, not an error.
std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Starts from a default TLogFont, which ChosenLogFont fills in place. A default one left unfilled
// has an empty face name, which the tests below use as "no face".
TLogFont Face(const std::string& name) {
  TLogFont font;
  ChosenLogFont(name, 400, false, font);
  return font;
}

// A chooser that records how it was started and answers as told.
struct FakeChooser {
  // False plays a user who cancels the chooser.
  bool answer = true;
  TLogFont face = Face("AR PL UKai CN");
  int calls = 0;
  // Holds only the latest start value, as each call overwrites it.
  TLogFont started;
  TTFontDialog::TChooser Function() {
    // The lambda keeps a pointer to this object, so the FakeChooser must outlive the dialog that
    // holds the function. In return, a test can change `answer` and `face` between clicks and the
    // next call uses them. When `answer` is false, `chosen` is left untouched.
    return [this](const TLogFont& initial, TLogFont& chosen) {
      ++calls;
      started = initial;
      if (answer) chosen = face;
      return answer;
    };
  }
};

// Replaces the earlier selection instead of adding to it. Rows equal ziti numbers: 0 is the
// punctuation line, 1 is A, 2 is B and 26 is Z.
void Select(QListWidget* list, std::initializer_list<int> rows) {
  list->clearSelection();
  for (int row : rows) list->item(row)->setSelected(true);
}

QString Line(QListWidget* list, int row) { return list->item(row)->text(); }

TEST(TTFontDialog, ListsTheTwentySevenZitisInBothLanguages) {
  TTrueTypeAssignments assignments;
  // One assigned ziti is enough to show both forms of a line: row 1 with a face and magnification,
  // rows 0 and 26 with nothing after the colon.
  DefineTrueTypeFace(assignments, 1, Face("AR PL UMing CN"));
  struct Case {
    bool chinese;
    QString caption, first, define, remove;
  };
  for (const Case& c : {Case{false, "Define use of Chinese TrueType fonts", "BiaoDian: ", "&Define...", "&Remove"},
                        Case{true, "设置中文TrueType字库的使用", "标点符号库: ", "定义(&D)...", "删除(&R)"}}) {
    SCOPED_TRACE(c.chinese ? "Chinese" : "English");
    TQtPlatform platform;
    TTFontDialog dialog(nullptr, platform, assignments, c.chinese);
    EXPECT_EQ(dialog.windowTitle(), c.caption);
    auto* list = dialog.findChild<QListWidget*>("zitis");
    ASSERT_EQ(list->count(), 27);
    EXPECT_EQ(Line(list, 0), c.first);
    EXPECT_EQ(Line(list, 1), " \\ziti{A}: AR PL UMing CN, mag=1.0000");
    EXPECT_EQ(Line(list, 26), " \\ziti{Z}: ");
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(dialog.findChild<QPushButton*>("define")->text(), c.define);
    EXPECT_EQ(dialog.findChild<QPushButton*>("remove")->text(), c.remove);
  }
}

TEST(TTFontDialog, DefineAndRemoveActOnEverySelectedLine) {
  TTrueTypeAssignments assignments;
  FakeChooser chooser;
  TQtPlatform platform;
  TTFontDialog dialog(nullptr, platform, assignments, false, chooser.Function());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* list = dialog.findChild<QListWidget*>("zitis");
  auto* define = dialog.findChild<QPushButton*>("define");
  auto* remove = dialog.findChild<QPushButton*>("remove");

  QTest::mouseClick(define, Qt::LeftButton);  // nothing selected: the chooser is not started
  EXPECT_EQ(chooser.calls, 0);

  // The rows are apart on purpose: row 3 lies between them and must stay unassigned, so Define has
  // to go by the selected lines and not by the range they span.
  Select(list, {2, 5, 26});
  QTest::mouseClick(define, Qt::LeftButton);
  // One answer from the chooser serves all three lines.
  EXPECT_EQ(chooser.calls, 1);
  // Ziti 2, the first selected, has no face yet, so these are the sizes the dialog starts from for
  // an unassigned ziti.
  EXPECT_EQ(chooser.started.lfHeight, 60);
  EXPECT_EQ(chooser.started.lfWidth, 0);
  for (int z : {2, 5, 26}) {
    SCOPED_TRACE(z);
    EXPECT_TRUE(assignments.HasFace(z));
    EXPECT_TRUE(Line(list, z).endsWith(": AR PL UKai CN, mag=1.0000"));
    // The selection must survive the rewriting of the line's text.
    EXPECT_TRUE(list->item(z)->isSelected());
  }
  EXPECT_FALSE(assignments.HasFace(3));

  // The chooser starts from the first selected ziti's face.
  Select(list, {5, 1});
  chooser.face = Face("AR PL UMing CN");
  QTest::mouseClick(define, Qt::LeftButton);
  // Ziti 5 already has AR PL UKai CN from the step above, so an empty name shows that row order
  // decides, not the order of selecting, which was 5 before 1.
  EXPECT_EQ(chooser.started.FaceName(), "");  // ziti 1 comes first and has none
  EXPECT_EQ(assignments.TrueTypeFonts[5].logFont.FaceName(), "AR PL UMing CN");

  // Cancel in the chooser changes nothing; an empty face unassigns.
  chooser.answer = false;
  QTest::mouseClick(define, Qt::LeftButton);
  EXPECT_TRUE(assignments.HasFace(5));
  chooser.answer = true;
  // Here the chooser is accepted, unlike the cancel above, but with a font that has no face name.
  chooser.face = TLogFont();
  Select(list, {26});
  QTest::mouseClick(define, Qt::LeftButton);
  EXPECT_FALSE(assignments.HasFace(26));
  EXPECT_EQ(Line(list, 26), " \\ziti{Z}: ");

  // Remove: assigned lines lose their face, an unassigned one stays as it was.
  Select(list, {2, 3});
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_FALSE(assignments.HasFace(2));
  EXPECT_EQ(Line(list, 2), " \\ziti{B}: ");
  EXPECT_EQ(Line(list, 3), " \\ziti{C}: ");
  EXPECT_TRUE(list->item(2)->isSelected());
}

// Runs AssignTrueTypeFonts, defining ziti B inside and closing with OK or Cancel.
bool DefineZitiBAndClose(TTrueTypeAssignments& assignments, bool ok) {
  // The timer is set before AssignTrueTypeFonts because that call blocks until the dialog closes;
  // the lambda then runs inside the dialog's event loop. Its references stay valid, as this
  // function can't return before the dialog does.
  FakeChooser chooser;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TTFontDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    Select(dialog->findChild<QListWidget*>("zitis"), {2});
    dialog->Define();
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
  });
  TQtPlatform platform;
  return TTFontDialog::AssignTrueTypeFonts(nullptr, platform, assignments, false, chooser.Function());
}

TEST(TTFontDialog, OkWritesTheFileAndCancelReadsItBack) {
  TempDir dir;
  TTrueTypeAssignments assignments(dir.File("zerevuviv.FNT"));
  DefineTrueTypeFace(assignments, 1, Face("AR PL UMing CN"));
  // Puts ziti 1 on disk, the state that Cancel has to bring back.
  ASSERT_TRUE(WriteAssignments(assignments));
  const std::vector<char> saved = FileBytes(assignments.FileName);

  // Cancel must leave the file alone and also reset the assignments in memory, which Define had
  // already changed.
  EXPECT_FALSE(DefineZitiBAndClose(assignments, false));
  EXPECT_EQ(FileBytes(assignments.FileName), saved);
  EXPECT_TRUE(assignments.HasFace(1));
  EXPECT_FALSE(assignments.HasFace(2));  // the Define is undone
  {
    TQtPlatform platform;
    TTFontDialog again(nullptr, platform, assignments, false);
    EXPECT_EQ(Line(again.findChild<QListWidget*>("zitis"), 2), " \\ziti{B}: ");
  }

  EXPECT_TRUE(DefineZitiBAndClose(assignments, true));
  EXPECT_NE(FileBytes(assignments.FileName), saved);
  // A second object is filled from the file, so the checks see what was written and not what is
  // still in memory.
  TTrueTypeAssignments reread(assignments.FileName);
  ReadAssignments(reread);
  EXPECT_TRUE(reread.HasFace(1));
  EXPECT_EQ(reread.TrueTypeFonts[2].logFont.FaceName(), "AR PL UKai CN");
}

TEST(CjkFontChooser, OffersScalableChineseFacesWithFaceAndStyleOnly) {
  const QStringList chineseFaces = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  ASSERT_TRUE(chineseFaces.contains("AR PL UMing CN")) << "the set-up installs the AR PL fonts";
  for (bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    TCjkFontChooser chooser(nullptr, Face("AR PL UMing CN"), chinese);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    EXPECT_EQ(chooser.windowTitle(), chinese ? "为当前字体选择一个TrueType字库" : "Select a font for current ziti");
    EXPECT_EQ(chooser.findChild<QLineEdit*>("qt_fontDialog_sampleEdit")->text(), "啊阿埃AaZz");

    // Face and style lists are shown; the size list, the effects and the writing systems are not.
    const QList<QListView*> lists = chooser.findChildren<QListView*>(QString(), Qt::FindDirectChildrenOnly);
    // Only direct children count, since a combo box's popup has a list view of its own deeper
    // down. They come in order of creation: face, style, size. The check is fatal because the
    // lines below index the list.
    ASSERT_EQ(lists.size(), 3);
    EXPECT_TRUE(lists[0]->isVisible());
    EXPECT_TRUE(lists[1]->isVisible());
    EXPECT_FALSE(lists[2]->isVisible());
    EXPECT_FALSE(chooser.findChildren<QGroupBox*>()[0]->isVisible());
    EXPECT_FALSE(chooser.findChild<QComboBox*>()->isVisible());

    QAbstractItemModel* faces = lists[0]->model();
    // Without a row the loop below would check nothing and still pass.
    ASSERT_GT(faces->rowCount(), 0);
    for (int row = 0; row < faces->rowCount(); ++row) {
      const QString face = faces->index(row, 0).data().toString();
      EXPECT_TRUE(chineseFaces.contains(face)) << face.toStdString();
      EXPECT_TRUE(QFontDatabase::isScalable(face)) << face.toStdString();
    }
    EXPECT_EQ(chooser.currentFont().family(), "AR PL UMing CN");  // starts from the current face

    TLogFont chosen;
    // The face is changed from the starting one, so the result can't just be the initial font
    // handed back.
    chooser.setCurrentFont(QFont("AR PL UKai CN"));
    chooser.accept();
    ASSERT_TRUE(chooser.Chosen(chosen));
    EXPECT_EQ(chosen.FaceName(), "AR PL UKai CN");
    EXPECT_EQ(chosen.lfItalic, 0);
  }
}

}  // namespace
}  // namespace zerevuviv
