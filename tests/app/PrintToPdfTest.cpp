// Pages of a real LaTeX document printed into PDF files at 300 and 600 dpi,
// in colour and in grey-scale (monochrome) mode, turned back into images
// with poppler and compared with zerevuviv-render's picture of the same
// pages at the printer's scale.
#include <gtest/gtest.h>

#include <QPrinter>

#include "PrintTestSupport.h"
#include "print/PrinterJob.h"

namespace zerevuviv {
namespace {

TEST(PrintToPdf, ChosenPagesMatchTheScreenRenderingAtThePrinterScale) {
  test::TPrintedDocument& d = test::TPrintedDocument::Shared();
  ASSERT_TRUE(d.Ready()) << d.Problem();
  struct TCase {
    const char* what;
    int dpi;
    QPrinter::ColorMode mode;
    double scale;
    bool exact;  // the printer draws as the screen does: the same pixels
  };
  const TCase cases[] = {
      {"300 dpi in colour: grey levels at half size", 300, QPrinter::Color, 0.5, true},
      {"300 dpi monochrome: one bit, thin strokes kept", 300, QPrinter::GrayScale, 0.5, false},
      {"600 dpi: the fonts' own pixels", 600, QPrinter::GrayScale, 1.0, true},
  };
  const std::optional<TPrintSelection> pages3And5 = TPrintSelection{2, 4};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pdf = d.dir.File("out-" + std::to_string(c.dpi) + "-" + std::to_string(int(c.mode)) + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    test::ToPdf(printer, pdf, c.dpi, c.mode);
    d.session.SetPrintSelection(pages3And5);
    TZerevuVivdowPrintout printout("paper.dvi", d.session, TPrintMode::Print);
    const TPrintOutcome outcome = PrintOnPrinter(printout, printer);
    ASSERT_FALSE(outcome.failure) << outcome.failure->english;
    EXPECT_EQ(outcome.pagesPrinted, 2);
    const std::vector<test::GreyImage> splash = test::PdfPages(pdf, c.dpi, d.dir, test::TPdfRasteriser::Splash);
    const std::vector<test::GreyImage> cairo = test::PdfPages(pdf, c.dpi, d.dir, test::TPdfRasteriser::Cairo);
    ASSERT_EQ(splash.size(), 2u);
    ASSERT_EQ(cairo.size(), 2u);
    const TPrintGeometry g = PrintGeometry(d.session.Document(), PrinterCaps(printer));
    // The screen's picture with the centring offsets as its margins covers
    // the printable area (within the odd pixel the centring rounds off).
    const QPoint at = test::PrintableOrigin(printer);
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE("sheet " + std::to_string(i + 1));
      const test::GreyImage& screen = d.ScreenPicture((*pages3And5)[i], c.scale, g.offsetX, g.offsetY);
      const test::TInkComparison near = test::CompareInk(splash[i], at.x(), at.y(), screen);
      const test::TInkComparison same = test::CompareInk(cairo[i], at.x(), at.y(), screen);
      std::printf("%s, sheet %zu: %ld ink pixels; pdftoppm: %.5f of its dark pixels near the screen's ink and "
                  "%.5f the other way; pdftocairo: %ld pixels differ, %.5f and %.5f\n",
                  c.what, i + 1, same.sheetInk, near.sheetNearScreen, near.screenNearSheet, same.differing,
                  same.sheetNearScreen, same.screenNearSheet);
      EXPECT_GT(same.sheetInk, 10000);
      EXPECT_EQ(same.inkOutsidePage, 0);
      EXPECT_EQ(near.inkOutsidePage, 0);
      EXPECT_EQ(near.screenNearSheet, 1.0);
      // Splash's bolder edge and the run scaling's extra pixel may add up to
      // two pixels on the monochrome sheet.
      EXPECT_GE(near.sheetNearScreen, c.exact ? 1.0 : 0.98);
      if (c.exact) {
        EXPECT_EQ(same.differing, 0);
      } else {
        EXPECT_EQ(same.sheetNearScreen, 1.0);
        EXPECT_EQ(same.screenNearSheet, 1.0);
      }
    }
  }
}

}  // namespace
}  // namespace zerevuviv
