// The font chooser of the TrueType assignment dialog: the system's scalable
// Chinese faces, and of each only the face and the style (the size and the
// effects are not the user's to choose here).
#pragma once

#include <QFontDialog>

#include "platform/GlyphRasterizer.h"

namespace zerevuviv {

class TCjkFontChooser : public QFontDialog {
  Q_OBJECT

 public:
  static constexpr const char* SampleText = "啊阿埃AaZz";
  static constexpr int SamplePixels = 28;  // the size the sample is shown at

  // Starts from the face, weight and italic flag of `initial`.
  TCjkFontChooser(QWidget* parent, const TLogFont& initial, bool chinese);

  // The logical font of the face and style chosen; false when the face name
  // does not fit a logical font.
  bool Chosen(TLogFont& logFont) const;

 private:
  void ShowChineseFacesOnly();
  void HideSizeAndEffects();
  void NameControls(bool chinese);
};

// Runs the chooser modally; true with `chosen` filled when it ends with OK.
bool ChooseCjkFace(QWidget* parent, const TLogFont& initial, bool chinese, TLogFont& chosen);

}  // namespace zerevuviv
