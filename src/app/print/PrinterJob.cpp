#include "print/PrinterJob.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinterInfo>

#include "print/CupsJobStatus.h"
#include "print/PainterDevice.h"

namespace zerevuviv {

namespace {

// The sheets of one print run: a painter on the printer from the first page
// to the last.
class TPrinterTarget : public TPrintTarget {
 public:
  explicit TPrinterTarget(QPrinter& printer) : printer_(printer), device_(painter_, PrinterColors(printer)) {}

  bool Begin() { return painter_.begin(&printer_); }
  bool End() { return painter_.end(); }

  TPrinterCaps Caps() const override { return PrinterCaps(printer_); }
  TOutputDevice& Device() override { return device_; }
  bool NewPage() override { return printer_.newPage(); }

 private:
  QPrinter& printer_;
  QPainter painter_;
  TPainterDevice device_;
};

bool IsKnownPrinter(const QString& name) { return QPrinterInfo::availablePrinterNames().contains(name); }

}  // namespace

TPrinterCaps PrinterCaps(const QPrinter& printer) {
  return TPrinterCaps{printer.logicalDpiX(), printer.logicalDpiY(), printer.width(), printer.height()};
}

int PrinterColors(const QPrinter& printer) { return printer.colorMode() == QPrinter::GrayScale ? 2 : -1; }

TMessage PrinterFailure(const QPrinter& printer) {
  const QString file = printer.outputFileName();
  if (!file.isEmpty()) {
    const std::string path = QFileInfo(file).absoluteFilePath().toStdString();
    return FormatPair("无法写入文件\"%s\"", "Cannot write the file \"%s\"", path.c_str());
  }
  // Without a printer a QPrinter falls back to a PDF file, which needs a name.
  if (printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty())
    return TMessage("没有可用的打印机", "There is no printer to print on");
  const std::string name = printer.printerName().toStdString();
  if (!IsKnownPrinter(printer.printerName()))
    return FormatPair("找不到打印机\"%s\"", "There is no printer \"%s\"", name.c_str());
  return FormatPair("无法在打印机\"%s\"上打印", "Cannot print on the printer \"%s\"", name.c_str());
}

std::unique_ptr<QPrinter> MakeViewPrinter(const TViewerOptions& options) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // Qt prints through PDF; at the fonts' own resolution every glyph reaches
  // the paper pixel for pixel.
  const double dpi = std::clamp(std::max(options.ResX, options.ResY), 72.0, 2400.0);
  printer->setResolution(int(std::lround(dpi)));
  return printer;
}

TPrintOutcome PrintOnPrinter(TZerevuVivdowPrintout& printout, QPrinter& printer, const TKeepPrinting& keepPrinting) {
  TPrintOutcome outcome;
  printer.setDocName(QString::fromStdString(printout.Title()));
  const bool nativeMissing =
      printer.outputFormat() == QPrinter::NativeFormat && !IsKnownPrinter(printer.printerName());
  // A job whose first page cannot be read (reported) puts no blank sheet
  // through the printer.
  printout.SetPrintParams(PrinterCaps(printer));
  if (!nativeMissing && !printout.HasPage(1)) return outcome;
  TPrinterTarget target(printer);
  if (nativeMissing || !target.Begin()) {
    outcome.failure = PrinterFailure(printer);
    return outcome;
  }
  outcome.pagesPrinted = PrintPages(printout, target, [&](int page, int pages) {
    outcome.cancelled = keepPrinting && !keepPrinting(page, pages);
    return !outcome.cancelled;
  });
  const bool ended = target.End();
  if (outcome.cancelled && !printer.outputFileName().isEmpty()) QFile::remove(printer.outputFileName());
  if (outcome.pagesPrinted < 0 || !ended || printer.printerState() == QPrinter::Error) {
    outcome.pagesPrinted = std::max(outcome.pagesPrinted, 0);
    outcome.failure = PrinterFailure(printer);
  } else if (HandsJobsToCups(printer)) {
    // The job went to CUPS inside End(); its answer is still the last one.
    outcome.failure = CupsJobRefusal(LastCupsStatus(), printer.printerName().toStdString());
    if (outcome.failure) outcome.pagesPrinted = 0;
  }
  return outcome;
}

}  // namespace zerevuviv
