// The dialog that assigns TrueType faces to the 27 zitis: one line per
// ziti, Define and Remove acting on every selected line.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "fonts/TrueTypeAssignments.h"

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
  TTFontDialog(QWidget* parent, TTrueTypeAssignments& assignments, bool chinese, TChooser chooser = nullptr);

  void Define();
  void Remove();

  // Runs the dialog; afterwards writes the assignment file (OK, true) or
  // reads it back (any other close), so that Cancel undoes Define and Remove.
  static bool AssignTrueTypeFonts(QWidget* parent, TTrueTypeAssignments& assignments, bool chinese,
                                  TChooser chooser = nullptr);

 private:
  std::vector<int> SelectedZitis() const;
  void UpdateLine(int z);

  TTrueTypeAssignments& assignments_;
  bool chinese_;
  TChooser chooser_;
  QListWidget* list_;
};

}  // namespace zerevuviv
