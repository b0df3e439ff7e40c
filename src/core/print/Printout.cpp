#include "print/Printout.h"

#include "dvi/PageInterpreter.h"

namespace zerevuviv {

TZerevuVivdowPrintout::TZerevuVivdowPrintout(std::string title, TDviDocument& document, TPageRenderer& renderer,
                                             const std::optional<TPrintSelection>& selection, bool previewing)
    : title_(previewing ? std::string() : std::move(title)),
      banding_(!previewing),
      previewing_(previewing),
      document_(document),
      renderer_(renderer),
      selection_(selection) {}

bool TZerevuVivdowPrintout::HasPage(int n) {
  if (!document_.IsOpen) return false;
  if (previewing_) {
    if (n != 1) return false;
    if (selection_) return !selection_->empty() && InterpretPage(document_, (*selection_)[0]) == 0;
    return true;
  }
  if (n == 1) pagesToPrint_ = selection_ ? int(selection_->size()) : int(document_.PageCount);
  if (n < 1 || n > pagesToPrint_) return false;
  const int page = selection_ ? int((*selection_)[std::size_t(n - 1)]) : n - 1;
  if (page >= document_.PageCount) return false;
  return InterpretPage(document_, page) == 0;
}

void TZerevuVivdowPrintout::PrintPage(int /*n*/, TOutputDevice& dc, const TViewRect& rect, int previewWidth) {
  geometry_ = PrintGeometry(document_, caps_, previewing_ ? previewWidth : 0);
  if (document_.options.Zoom != geometry_.scale) {
    FreeScaledGlyphs(document_);
    document_.options.Zoom = geometry_.scale;
  }
  TDrawParameters parameters;
  parameters.originX = geometry_.originX;
  parameters.originY = geometry_.originY;
  parameters.printMode = previewing_ ? 2 : 1;
  parameters.rect = rect;
  parameters.factor = geometry_.factor;
  renderer_.DrawPage(document_, dc, parameters);
}

int PrintPages(TZerevuVivdowPrintout& printout, TPrintTarget& target) {
  const TPrinterCaps caps = target.Caps();
  printout.SetPrintParams(caps);
  int printed = 0;
  for (int n = 1; printout.HasPage(n); ++n) {
    if (n > 1 && !target.NewPage()) return -1;
    printout.PrintPage(n, target.Device(), TViewRect{0, 0, caps.horzRes, caps.vertRes});
    ++printed;
  }
  return printed;
}

}  // namespace zerevuviv
