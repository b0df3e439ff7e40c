// What the page view redoes after the options dialog and the TrueType
// assignment dialog changed a setting.
#include "platform/ScreenDevice.h"
#include "view/PageView.h"

namespace zerevuviv {

void TPageView::GammaChanged() {
  // The screen has no palette: only the band's colour table changes.
  TScreenDevice screen(QRect(0, 0, 1, 1));
  session_.Renderer().BuildGreyPalette(session_.Options().Gamma, screen);
  EndRuler();
  viewport()->update();
}

// Every pixel size, font and glyph depends on the resolution: the document
// is read again from its file, at the page shown.
void TPageView::ResolutionChanged() {
  if (!session_.DocOpen() || session_.PageIndex() < 0) return;
  session_.LoadDocument();
  WatchDocument();
  emit DocumentChanged();
}

// New faces are used by the next reading of the document: it is read now.
void TPageView::TrueTypeFontsChanged() { ResolutionChanged(); }

}  // namespace zerevuviv
