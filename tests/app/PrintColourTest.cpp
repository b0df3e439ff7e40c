// A page in colour printed into PDF files: in colour mode the sheet holds
// the colours of zerevuviv-render's picture at the printer's scale, pixel
// for pixel as poppler's Cairo draws it back; in grey-scale mode it holds
// their luminance.
#include <gtest/gtest.h>

#include <QPrinter>

#include <map>
#include <tuple>

#include "PrintTestSupport.h"
#include "print/PrinterJob.h"
#include "support/ProcessRunner.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

using TColour = std::tuple<int, int, int>;

// How many pixels of each colour but white a PNG file holds in the
// rectangle of width x height pixels at (x0, y0) (the whole file without a width).
std::map<TColour, long> ColoursOf(const std::string& png, int x0 = 0, int y0 = 0, int width = -1, int height = -1) {
  test::RgbImage image;
  EXPECT_TRUE(test::ReadPngRgb(png, image)) << png;
  if (width < 0) width = image.width, height = image.height;
  std::map<TColour, long> counts;
  for (int y = y0; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x) {
      std::uint8_t p[3];
      image.At(x, y, p);
      const TColour c{p[0], p[1], p[2]};
      if (c != TColour{255, 255, 255}) ++counts[c];
    }
  return counts;
}

long Luminance(const TColour& c) {
  return (299 * std::get<0>(c) + 587 * std::get<1>(c) + 114 * std::get<2>(c) + 500) / 1000;
}

TEST(PrintColour, APdfFileKeepsTheColoursAndAGreyScalePrinterGetsTheirLuminance) {
  ScriptedPlatform platform;
  TViewerOptions options;
  options.Chinese = 0;
  options.ResX = options.ResY = 600;
  options.PkPathTemplate = test::BinDir() + "/PIXEL/DPI$d";
  options.BorderX = options.BorderY = TLength{0, UnitPx};
  TempDir dir;
  std::string log;
  const std::string dvi = test::CompileLatex(dir.Path(), "colour", R"(\documentclass{article}
\usepackage[dvipsnames]{xcolor}
\begin{document}
Black, \textcolor{red}{red}, \colorbox{yellow}{on yellow} and \fcolorbox{blue}{SkyBlue}{\textcolor{Maroon}{maroon}}.
\end{document}
)", &log);
  ASSERT_FALSE(dvi.empty()) << log;
  ASSERT_EQ(test::RunProcess({test::BinDir() + "/makepk", "-Q", "-E", "-R600", "-P" + test::BinDir() + "/PIXEL/DPI$d", dvi})
                .exitCode,
            0);
  TDocumentSession session(platform, options, ZEREVUVIV_BIN_DIR "/zerevuviv");
  session.Resize(800, 600);
  ASSERT_EQ(session.LoadDocument(dvi), 0) << platform.LastBoxText();

  // The screen's picture at the printer's scale (300 dpi from 600 dpi fonts).
  ASSERT_EQ(test::RunProcess({test::BinDir() + "/zerevuviv-render", "-R600", "-Z0.5", "-B0px:0px",
                              "--output=" + dir.File("screen-%d.png"), dvi},
                             {"ZEREVUVIVOPTS="})
                .exitCode,
            0);
  test::RgbImage picture;
  ASSERT_TRUE(test::ReadPngRgb(dir.File("screen-1.png"), picture));
  const std::map<TColour, long> screen = ColoursOf(dir.File("screen-1.png"));
  ASSERT_GT(screen.count(TColour{255, 0, 0}), 0u);
  ASSERT_GT(screen.count(TColour{255, 255, 0}), 0u);

  for (const QPrinter::ColorMode mode : {QPrinter::Color, QPrinter::GrayScale}) {
    SCOPED_TRACE(mode == QPrinter::Color ? "colour" : "grey scale");
    const std::string name = mode == QPrinter::Color ? "colour" : "grey";
    QPrinter printer(QPrinter::HighResolution);
    test::ToPdf(printer, dir.File(name + ".pdf"), 300, mode);
    TZerevuVivdowPrintout printout("colour.dvi", session, TPrintMode::Print);
    const TPrintOutcome outcome = PrintOnPrinter(printout, printer);
    ASSERT_FALSE(outcome.failure) << outcome.failure->english;
    ASSERT_EQ(test::RunProcess({"pdftocairo", "-r", "300", "-antialias", "none", "-png", "-singlefile",
                                dir.File(name + ".pdf"), dir.File(name)})
                  .exitCode,
              0);
    // The page's place on the sheet: the printable area's corner and the
    // centring offsets (glyphs that stand out of the page are left out).
    const TPrintGeometry g = PrintGeometry(session.Document(), PrinterCaps(printer));
    const QPoint at = test::PrintableOrigin(printer);
    const std::map<TColour, long> sheet =
        ColoursOf(dir.File(name + ".png"), at.x() + g.offsetX, at.y() + g.offsetY, picture.width, picture.height);
    if (mode == QPrinter::Color) {
      EXPECT_EQ(sheet, screen);
      continue;
    }
    // One bit of ink a pixel, as every grey-scale sheet, each in the
    // luminance of its colour.
    std::map<TColour, long> greys;
    for (const auto& [colour, count] : sheet) {
      EXPECT_EQ(std::get<0>(colour), std::get<1>(colour));
      EXPECT_EQ(std::get<1>(colour), std::get<2>(colour));
      greys[colour] = 1;
    }
    std::map<TColour, long> inks;
    for (const TColour c : {TColour{0, 0, 0}, TColour{255, 0, 0}, TColour{255, 255, 0}, TColour{0, 0, 255},
                            TColour{97, 255, 224}, TColour{173, 0, 0}}) {
      const int l = int(Luminance(c));
      inks[TColour{l, l, l}] = 1;
    }
    EXPECT_EQ(greys, inks);
  }
}

}  // namespace
}  // namespace zerevuviv
