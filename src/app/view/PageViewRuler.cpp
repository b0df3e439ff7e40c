// The measuring ruler of the page view: shown while the left button is held
// down over a document, ended by the button's release, by every paint of the
// page and by the viewport commands.
#include "view/PageView.h"

namespace zerevuviv {

void TPageView::StartRuler(const QPoint&) {}
void TPageView::MoveRuler(const QPoint&) {}
void TPageView::EndRuler() {}

}  // namespace zerevuviv
