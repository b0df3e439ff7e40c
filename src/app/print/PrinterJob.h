// Printing a printout on a QPrinter: a CUPS printer or a PDF file. The
// printer's resolution and printable area are what the printout scales and
// centres the pages by; a printer in grey-scale mode counts as monochrome,
// so the pages reach it in one bit per pixel.
#pragma once

#include <memory>
#include <optional>

#include <QPrinter>

#include "messages/Message.h"
#include "options/ViewerOptions.h"
#include "print/Printout.h"

namespace zerevuviv {

// LOGPIXELSX, LOGPIXELSY, HORZRES and VERTRES of the printer.
TPrinterCaps PrinterCaps(const QPrinter& printer);
// NUMCOLORS of the printer: 2 in grey-scale mode, otherwise -1 (true colour).
int PrinterColors(const QPrinter& printer);

// Why a printer cannot print, in both languages: the file it cannot write,
// or the printer it cannot reach.
TMessage PrinterFailure(const QPrinter& printer);

struct TPrintOutcome {
  int pagesPrinted = 0;
  bool cancelled = false;           // keepPrinting stopped the job
  std::optional<TMessage> failure;  // set when the printer failed; nothing is then promised on paper
};

// The page view's printer object: the default printer, or a PDF file when
// the system has none, at the resolution of the fonts.
std::unique_ptr<QPrinter> MakeViewPrinter(const TViewerOptions& options);

// Runs the print loop on the printer with the printout's title as the
// job's name. A job cancelled into a PDF file leaves no file behind, and
// one without a page to print does not start the printer.
TPrintOutcome PrintOnPrinter(TZerevuVivdowPrintout& printout, QPrinter& printer,
                             const TKeepPrinting& keepPrinting = nullptr);

}  // namespace zerevuviv
