/*
 * Lets the user give faces to zitis or take them away, and saves the outcome. Define and Remove
 * change the caller's assignments at once and flag each touched ziti in edited_; OK then has
 * UpdateAssignments merge just the flagged entries into the file. List rows stand in ziti order,
 * so a row number is also the index into TrueTypeFonts and edited_. Closing without OK is undone
 * by AssignTrueTypeFonts, which reads the file back, not by the dialog itself.
 */
#include "dialogs/TrueTypeDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Messenger.h"
#include "dialogs/CjkFontChooser.h"
#include "dialogs/DialogText.h"

namespace zerevuviv {

namespace {

constexpr std::int16_t ChooserStartHeight = 60;  // the size the chooser is started with

}  // namespace

TTFontDlgStruct MakeTTFontDlgStruct(const TTrueTypeAssignments& assignments, bool chinese) {
  TTFontDlgStruct record;
  for (int z = 0; z < ZitiCount; ++z) record.lines.push_back(ZitiLine(assignments, z).Text(chinese));
  return record;
}

TTFontDialog::TTFontDialog(QWidget* parent, TPlatform& platform, TTrueTypeAssignments& assignments, bool chinese,
                           TChooser chooser)
    : QDialog(parent), platform_(platform), assignments_(assignments), chinese_(chinese), chooser_(std::move(chooser)) {
  // The default chooser captures this, to use the dialog as its parent and chinese_ as its
  // language. It is stored in the dialog, so the pointer lives as long as the chooser does.
  if (!chooser_) {
    chooser_ = [this](const TLogFont& initial, TLogFont& chosen) {
      return ChooseCjkFace(this, initial, chinese_, chosen);
    };
  }
  setWindowTitle(DialogText(chinese, "设置中文TrueType字库的使用", "Define use of Chinese TrueType fonts"));

  list_ = new QListWidget(this);
  list_->setObjectName("zitis");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setMinimumSize(360, 300);
  for (const std::string& line : MakeTTFontDlgStruct(assignments, chinese).lines) {
    list_->addItem(QString::fromStdString(line));
  }

  auto* define = new QPushButton(DialogText(chinese, "定义(&D)...", "&Define..."), this);
  define->setObjectName("define");
  auto* remove = new QPushButton(DialogText(chinese, "删除(&R)", "&Remove"), this);
  remove->setObjectName("remove");
  connect(define, &QPushButton::clicked, this, &TTFontDialog::Define);
  connect(remove, &QPushButton::clicked, this, &TTFontDialog::Remove);
  auto* buttons = OkCancelButtons(this, chinese, Qt::Vertical);
  buttons->addButton(define, QDialogButtonBox::ActionRole);
  buttons->addButton(remove, QDialogButtonBox::ActionRole);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
}

std::vector<int> TTFontDialog::SelectedZitis() const {
  std::vector<int> zitis;
  for (int z = 0; z < list_->count(); ++z) {
    if (list_->item(z)->isSelected()) zitis.push_back(z);
  }
  return zitis;
}

void TTFontDialog::UpdateLine(int z) {
  list_->item(z)->setText(QString::fromStdString(ZitiLine(assignments_, z).Text(chinese_)));
}

void TTFontDialog::Define() {
  const std::vector<int> zitis = SelectedZitis();
  if (zitis.empty()) return;
  // With several rows selected the chooser starts from the topmost one: rows 3 and 7 start from
  // the font of ziti 3, and the chosen face then goes to both.
  TLogFont initial = assignments_.TrueTypeFonts[std::size_t(zitis.front())].logFont;
  initial.lfHeight = ChooserStartHeight;
  initial.lfWidth = 0;
  TLogFont chosen;
  // A cancelled chooser leaves both the assignments and the edited_ flags as they were.
  if (!chooser_(initial, chosen)) return;
  for (int z : zitis) {
    DefineTrueTypeFace(assignments_, z, chosen);
    edited_[std::size_t(z)] = true;
    UpdateLine(z);
  }
}

void TTFontDialog::Remove() {
  for (int z : SelectedZitis()) {
    RemoveTrueTypeFace(assignments_, z);
    edited_[std::size_t(z)] = true;
    UpdateLine(z);
  }
}

bool TTFontDialog::Save() {
  // The copy is taken first because the update brings the file's contents into assignments_, while
  // the callback still needs the user's choices to lay over them.
  const TTrueTypeAssignments chosen = assignments_;
  const bool saved = UpdateAssignments(
      assignments_,
      [&](TTrueTypeAssignments& current) {
        for (std::size_t z = 0; z < edited_.size(); ++z) {
          if (edited_[z]) current.TrueTypeFonts[z] = chosen.TrueTypeFonts[z];
        }
      },
      &locked_);
  // The table now holds the file's assignments with the user's changes, or,
  // when the file could not even be locked, the user's choices as they were.
  for (int z = 0; z < list_->count(); ++z) UpdateLine(z);
  // The edited_ flags stay set, so another OK after a failure merges the same zitis again.
  return saved;
}

void TTFontDialog::accept() {
  // Only QDialog::accept ends exec, so leaving it out after a failed save is what keeps the dialog
  // open.
  if (Save()) {
    QDialog::accept();
    return;
  }
  const TMessage failure =
      locked_ ? LockedFileMessage(assignments_.FileName) : AssignmentsSaveFailure(assignments_.FileName);
  platform_.MessageBox(failure.Text(chinese_), ErrorCaption.Text(chinese_), TBoxIcon::Information, TBoxButtons::Ok);
}

bool TTFontDialog::AssignTrueTypeFonts(QWidget* parent, TPlatform& platform, TTrueTypeAssignments& assignments,
                                       bool chinese, TChooser chooser) {
  TTFontDialog dialog(parent, platform, assignments, chinese, std::move(chooser));
  if (dialog.exec() == QDialog::Accepted) return true;
  // The edits went straight into the caller's object, so it has to be refilled from the file.
  ReadAssignments(assignments);
  return false;
}

}  // namespace zerevuviv
