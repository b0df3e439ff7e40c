// The printout: reads each page of a print job or of the preview into the
// document's display list and draws it with the session's page renderer at
// the printer's scale, centred on the printable area. The print loop (a
// printer or a PDF file) and the preview window drive it page by page; the
// pages are those of the session's recorded print choice, or all of them.
#pragma once

#include <functional>
#include <string>

#include "platform/OutputDevice.h"
#include "print/PrintLayout.h"
#include "print/PrintPageList.h"
#include "render/PageRenderer.h"
#include "session/DocumentSession.h"

namespace zerevuviv {

class TZerevuVivdowPrintout {
 public:
  // A print job (titled, banded) or, in mode Preview, the preview of the
  // first chosen page (no title, no banding).
  TZerevuVivdowPrintout(std::string title, TDocumentSession& session, TPrintMode mode);

  const std::string& Title() const { return title_; }
  bool Banding() const { return !Previewing(); }
  bool Previewing() const { return mode_ == TPrintMode::Preview; }
  TPrintMode Mode() const { return mode_; }

  // The device the job prints on, before any page is asked for.
  void SetPrintParams(const TPrinterCaps& caps) { caps_ = caps; }
  const TPrinterCaps& PrintParams() const { return caps_; }

  // Whether the job has page n (from 1), reading it into the display list.
  // A page that cannot be read (reported, the document closed) ends the job.
  // The preview has page 1 only.
  bool HasPage(int n);

  // Draws the page that HasPage(n) read into rect (view pixels) of dc. While
  // previewing, previewWidth is the preview page's width in its pixels,
  // which sets the reduction; printing passes 0.
  void PrintPage(int n, TOutputDevice& dc, const TViewRect& rect, int previewWidth = 0);

  // The pages of the job, known once page 1 was asked for.
  int PagesToPrint() const { return pagesToPrint_; }

  // Where the last PrintPage put the page.
  const TPrintGeometry& Geometry() const { return geometry_; }

 private:
  std::string title_;
  TPrintMode mode_;  // Print or Preview
  TDocumentSession& session_;
  TPrinterCaps caps_;
  TPrintGeometry geometry_;
  int pagesToPrint_ = 0;  // set when page 1 is asked for
  int readPage_ = -1;     // the page HasPage read, whose graphics PrintPage draws
};

// What a print loop prints on: the printable area of a page at a time.
class TPrintTarget {
 public:
  virtual ~TPrintTarget() = default;
  virtual TPrinterCaps Caps() const = 0;
  virtual TOutputDevice& Device() = 0;
  // Moves to a fresh sheet after the first; false when the printer failed.
  virtual bool NewPage() = 0;
};

// Asked before each page with its number (from 1) and the job's page
// count; false stops the job there (the user cancelled it).
using TKeepPrinting = std::function<bool(int page, int pages)>;

// The print loop: SetPrintParams, then HasPage and PrintPage for page 1, 2,
// ... (the whole printable area, banded by the renderer) while HasPage
// answers yes and keepPrinting agrees. Returns the number of pages printed;
// -1 when the printer failed to start a page.
int PrintPages(TZerevuVivdowPrintout& printout, TPrintTarget& target, const TKeepPrinting& keepPrinting = nullptr);

// What printing and the preview borrow of the session while they run: the
// print mode (the screen is not painted), the zoom (set to -1, which no
// printer scale equals, so the first page frees the screen's glyph images)
// and the display list. Restore reads the screen's page again and gives the
// zoom and the scroll position back; the destructor restores when nobody did.
class TBorrowedScreen {
 public:
  TBorrowedScreen(TDocumentSession& session, TPrintMode printMode);
  ~TBorrowedScreen() { Restore(); }
  TBorrowedScreen(const TBorrowedScreen&) = delete;
  TBorrowedScreen& operator=(const TBorrowedScreen&) = delete;

  void Restore();

 private:
  TDocumentSession& session_;
  double zoom_;
  int scrollX_, scrollY_;  // scroll units
  bool restored_ = false;
};

}  // namespace zerevuviv
