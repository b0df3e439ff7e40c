/*
 * Runs a print job or a preview over a session whose display list and zoom it takes over. HasPage
 * chooses a page and reads it, then PrintPage draws what was read, so the calls must alternate in
 * that order; PrintPages is that loop for a print target. TBorrowedScreen brackets the whole run
 * and gives the screen its state back.
 */
#include "print/Printout.h"

namespace zerevuviv {

TZerevuVivdowPrintout::TZerevuVivdowPrintout(std::string title, TDocumentSession& session, TPrintMode mode)
    : title_(mode == TPrintMode::Preview ? std::string() : std::move(title)),
      mode_(mode == TPrintMode::Preview ? TPrintMode::Preview : TPrintMode::Print),
      session_(session) {}

bool TZerevuVivdowPrintout::HasPage(int n) {
  if (!session_.DocOpen()) return false;
  const std::optional<TPrintSelection>& chosen = session_.PrintSelection();
  if (Previewing()) {
    if (n != 1) return false;
    readPage_ = session_.PageIndex();
    // The assignment inside the call records the first chosen page for PrintPage. Without a
    // recorded choice the session's current page is used and no read is made here.
    if (chosen) return !chosen->empty() && session_.ReadPage(readPage_ = (*chosen)[0]) == 0;
    return true;
  }
  // The count is fixed when page 1 is asked for, so asking for a later page first would test
  // against a stale count.
  if (n == 1) pagesToPrint_ = chosen ? int(chosen->size()) : int(session_.Document().File.PageCount);
  if (n < 1 || n > pagesToPrint_) return false;
  const int page = chosen ? (*chosen)[std::size_t(n - 1)] : n - 1;
  readPage_ = page;
  return session_.ReadPage(page) == 0;
}

void TZerevuVivdowPrintout::PrintPage(int /*n*/, TOutputDevice& dc, const TViewRect& rect, int previewWidth) {
  TDviDocument& document = session_.Document();
  geometry_ = PrintGeometry(document, caps_, Previewing() ? previewWidth : 0);
  // Glyph images of another scale are freed before the zoom changes; following pages at an equal
  // scale keep theirs.
  if (document.options.Zoom != geometry_.scale) {
    FreeScaledGlyphs(document);
    document.options.Zoom = geometry_.scale;
  }
  TDrawParameters parameters;
  parameters.originX = geometry_.originX;
  parameters.originY = geometry_.originY;
  parameters.printMode = Mode();
  parameters.rect = rect;
  parameters.factor = geometry_.factor;
  // The page's graphics at the printer's scale, drawn before the page goes out.
  TDrawnLayer layer = session_.GraphicsNow(readPage_, TPictureLayout{geometry_.originX, geometry_.originY, 0, 0});
  // Only a pointer is stored, so the layer has to live until DrawPage returns.
  parameters.page.layers = &layer;
  session_.Renderer().DrawPage(document, dc, parameters);
}

int PrintPages(TZerevuVivdowPrintout& printout, TPrintTarget& target, const TKeepPrinting& keepPrinting) {
  const TPrinterCaps caps = target.Caps();
  printout.SetPrintParams(caps);
  int printed = 0;
  for (int n = 1; printout.HasPage(n); ++n) {
    // Asked after HasPage, so the page count is already known on the first call.
    if (keepPrinting && !keepPrinting(n, printout.PagesToPrint())) break;
    if (n > 1 && !target.NewPage()) return -1;
    printout.PrintPage(n, target.Device(), TViewRect{0, 0, caps.horzRes, caps.vertRes});
    ++printed;
  }
  return printed;
}

TBorrowedScreen::TBorrowedScreen(TDocumentSession& session, TPrintMode printMode)
    : session_(session),
      zoom_(session.Zoom()),
      scrollX_(session.Geometry().ScrollX()),
      scrollY_(session.Geometry().ScrollY()) {
  session_.SetPrintMode(printMode);
  session_.Options().Zoom = -1;
}

void TBorrowedScreen::Restore() {
  if (restored_) return;
  // Set first, so the destructor does nothing after an explicit Restore.
  restored_ = true;
  // The printout replaced the display list: the screen's page is read again.
  session_.ShowPageAgain();
  session_.SetPrintMode(TPrintMode::Screen);
  session_.Options().Zoom = -1;
  if (session_.DocOpen()) {
    // The scroll position was saved at this zoom, so the zoom comes back before it.
    session_.SetZoom(zoom_);  // frees the printer-sized glyph images
    session_.ScrollTo(scrollX_, scrollY_);
  } else {
    session_.Options().Zoom = zoom_;
  }
}

}  // namespace zerevuviv
