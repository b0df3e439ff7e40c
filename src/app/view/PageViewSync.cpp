// Between the page and the source: Ctrl+click opens the editor at the line
// that set what is under the pointer (inverse search), and a forward search
// turns to the place a line set and marks it for a moment.
#include <QPainter>

#include <cmath>
#include <utility>

#include "editor/EditorLauncher.h"
#include "view/PageView.h"

namespace zerevuviv {

namespace {

const QColor MarkFill(255, 200, 0, 96);
const QColor MarkEdge(220, 0, 0);

}  // namespace

void TPageView::Say(const TMessage& message) {
  emit Notice(QString::fromStdString(session_.Messenger().Pick(message)));
}

void TPageView::OpenSourceAt(const QPoint& viewPoint) {
  if (!session_.PageReady()) return;
  double x = 0, y = 0;
  FontPointOf(viewPoint, x, y);
  const auto source = session_.SourceAt(session_.PageIndex(), x, y);
  if (!source) {
    Say(TMessage("此处没有源文件位置 (文档没有SyncTeX文件或源文件特殊命令)",
                 "No source line here (the document has no SyncTeX file or source specials)"));
    return;
  }
  Say(FormatPair("编辑 %s 第%d行", "Editing %s, line %d", source->file.c_str(), source->line));
  if (const auto problem = OpenEditorAt(editorCommandLine_, session_.Options().EditorTemplate, *source))
    session_.Messenger().ShowError(*problem);
}

bool TPageView::ShowSource(const TSourceLocation& source) {
  if (!HasDocument()) return false;
  const std::vector<TPageBox> places = session_.PlacesOf(source);
  if (places.empty()) {
    Say(FormatPair("文档中找不到%s第%d行", "Line %2$d of %1$s is not in the document", source.file.c_str(), source.line));
    return false;
  }
  // The line's first place on the page of the first answer: the top one.
  TPageBox place = places.front();
  for (const TPageBox& box : places)
    if (box.page == place.page && std::make_pair(box.y, box.x) < std::make_pair(place.y, place.x)) place = box;
  EndRuler();
  if (session_.JumpToBox(place) != 0 || session_.PageIndex() != place.page) return false;
  mark_ = place;
  markTimer_.start();
  viewport()->update();
  emit DocumentChanged();
  return true;
}

void TPageView::PaintMark(QPainter& painter) {
  if (!mark_ || mark_->page != session_.PageIndex()) return;
  const TViewRect rect = session_.ViewRectOf(*mark_);
  const double dpr = viewport()->devicePixelRatioF();
  const QRectF place(rect.left / dpr, rect.top / dpr, (rect.right - rect.left) / dpr, (rect.bottom - rect.top) / dpr);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(place, MarkFill);
  painter.setPen(QPen(MarkEdge, 2));
  painter.drawRect(place.adjusted(-2, -2, 2, 2));
  painter.restore();
}

}  // namespace zerevuviv
