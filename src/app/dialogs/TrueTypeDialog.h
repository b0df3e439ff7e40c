// The dialog that assigns TrueType faces to the 27 zitis: one line per
// ziti, Define and Remove acting on every selected line.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "fonts/TrueTypeAssignments.h"
#include "platform/Platform.h"

class QListWidget;

namespace zerevuviv {

// The list box data the dialog opens with: one line per ziti, none selected.
struct TTFontDlgStruct {
  std::vector<std::string> lines;
  std::vector<int> selected;
};
TTFontDlgStruct MakeTTFontDlgStruct(const TTrueTypeAssignments& assignments, bool chinese);

class TTFontDialog : public QDialog {
  Q_OBJECT

 public:
  // The face chooser: starts from `initial`, true with `chosen` on OK.
  using TChooser = std::function<bool(const TLogFont& initial, TLogFont& chosen)>;

  // Edits `assignments` in place; the chooser defaults to TCjkFontChooser.
  // `platform` shows the box of a failed save.
  TTFontDialog(QWidget* parent, TPlatform& platform, TTrueTypeAssignments& assignments, bool chinese,
               TChooser chooser = nullptr);

  void Define();
  void Remove();
  // OK: the zitis changed here are written into the assignment file as it
  // is now, under its update lock, so that a change another program made
  // meanwhile to other zitis stays. When that fails a box names the file
  // and the dialog stays open with the user's choices (OK tries again,
  // Cancel gives them up).
  void accept() override;

  // Runs the dialog; true when OK saved the assignments, false after any
  // other close, which reads the file back so that Define and Remove are
  // undone.
  static bool AssignTrueTypeFonts(QWidget* parent, TPlatform& platform, TTrueTypeAssignments& assignments,
                                  bool chinese, TChooser chooser = nullptr);

 private:
  std::vector<int> SelectedZitis() const;
  void UpdateLine(int z);
  bool Save();

  TPlatform& platform_;
  TTrueTypeAssignments& assignments_;
  bool chinese_;
  TChooser chooser_;
  QListWidget* list_;
  std::array<bool, ZitiCount> edited_{};  // zitis given or stripped of a face here
  bool locked_ = false;                   // the last save found the file locked by another program
};

}  // namespace zerevuviv
