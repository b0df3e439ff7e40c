// What the printing tests share: a real five-page LaTeX document opened as
// the viewer opens it (its PK fonts made by makepk first), PDF printers, and
// the comparison of a printed sheet with the screen renderer's picture.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QPoint>
#include <QListWidget>
#include <QPrinter>

#include "print/PrintDialog.h"
#include "session/DocumentSession.h"
#include "support/PngReader.h"
#include "support/ScriptedPlatform.h"
#include "support/TempDir.h"

namespace zerevuviv::test {

// What a test does in the print dialog: a button (by its English number),
// Enter, Escape, or a control-click on item i (ClickItem0 + i).
enum TDialogStep {
  EnterStep = 1, EscapeStep = 2,
  SelectAllStep = 214, UnselectAllStep = 215, OddStep = 216, EvenStep = 217,
  SetupStep = 218, PreviewStep = 219, PrintStep = 220, CloseStep = 221,
  ClickItem0 = 1000,
};
void Perform(TVeloraPrintDialog& dialog, int step);
std::vector<int> SelectedRows(const QListWidget& list);
TPageListStruct ListOf(const std::vector<int>& count0s, const std::vector<int>& selected);

// Five pages with \count0 1 to 5, each different: text in several fonts,
// mathematics and rules.
extern const char* const FivePageSource;

// The document is compiled once and shared by every test that prints it.
struct TPrintedDocument {
  static TPrintedDocument& Shared();
  TPrintedDocument();
  bool Ready() const { return problem.empty(); }
  const std::string& Problem() const { return problem; }

  // zerevuviv-render's picture of page `index` at a zoom, with margins of
  // marginX x marginY pixels of that zoom.
  const GreyImage& ScreenPicture(int index, double zoom, int marginX = 0, int marginY = 0);

  TempDir dir;
  std::string dvi, problem;
  ScriptedPlatform platform;
  TViewerOptions options;
  TDocumentSession session{platform, options, ZEREVUVIV_BIN_DIR "/zerevuviv"};

 private:
  std::map<std::string, GreyImage> pictures_;
};

// Makes the printer write a PDF file at `dpi` in the colour mode.
void ToPdf(QPrinter& printer, const std::string& path, int dpi, QPrinter::ColorMode mode = QPrinter::GrayScale);

// Poppler's two rasterisers: pdftoppm's Splash draws a one-bit image at 1:1
// with its edges up to a pixel bolder, pdftocairo's Cairo pixel for pixel.
enum class TPdfRasteriser { Splash, Cairo };

// The pages of a PDF file drawn at `dpi` in grey, without anti-aliasing;
// empty when the rasteriser failed.
std::vector<GreyImage> PdfPages(const std::string& pdf, int dpi, const TempDir& scratch,
                                TPdfRasteriser tool = TPdfRasteriser::Splash);

// Where the printable area's top-left corner lies on the paper, in the
// printer's pixels.
QPoint PrintableOrigin(const QPrinter& printer);

struct TInkComparison {
  long sheetInk = 0;         // pixels of the sheet that are not white
  long inkOutsidePage = 0;   // of those, outside the picture's place
  long differing = 0;        // pixels of the picture's place whose grey differs
  double sheetNearScreen = 1;  // share of the sheet's dark pixels with ink of the picture within one pixel
  double screenNearSheet = 1;  // and the other way round
};

// Compares a sheet with the picture placed at (x0, y0) on it.
TInkComparison CompareInk(const GreyImage& sheet, int x0, int y0, const GreyImage& picture);

// A directory nobody may write into, the superuser neither (it is made
// immutable when the tests run as root); writable again when the object goes.
class TReadOnlyDir {
 public:
  explicit TReadOnlyDir(const std::string& path);
  ~TReadOnlyDir();
  TReadOnlyDir(const TReadOnlyDir&) = delete;
  TReadOnlyDir& operator=(const TReadOnlyDir&) = delete;
  bool Writable() const { return writable_; }

 private:
  std::string path_;
  bool writable_ = true;
};

}  // namespace zerevuviv::test
