// The Print command driven through its dialogs on a real LaTeX document:
// the pages chosen reach the PDF file in order, the dialog comes back with
// the choice, Cancel and failing printers leave the screen as it was, and
// the preview shows the page box of the printer's paper in portrait and in
// landscape with red dotted page edges.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <functional>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "PrintTestSupport.h"
#include "print/PrintCommand.h"
#include "print/PrintPreview.h"
#include "print/PrintProgress.h"
#include "print/PrinterJob.h"
#include "support/ProcessRunner.h"

namespace zerevuviv {
namespace {

using namespace test;

// The command with its dialogs played from a script.
class TScriptedPrintCommand : public TPrintCommand {
 public:
  using TPrintCommand::TPrintCommand;

  // One entry is used up for each opening, front first. An opening beyond the script gets a lone
  // Escape, so a command that asks once too often still gets an answer.
  std::deque<std::vector<int>> dialogSteps;          // for each opening of the print dialog
  // Recorded before any step is played, so an entry shows what the command passed in, not what the
  // script then did to it. Its size is also the number of openings.
  std::vector<std::vector<int>> shownSelections;     // rows selected as each opening began
  // True lets the job go ahead, false stands for the user's Cancel. A call with no entry left
  // fails the test and counts as Cancel.
  std::deque<std::function<bool(QPrinter&)>> printDialogs;  // for each Print: sets the printer up, or cancels
  int setups = 0;

 protected:
  // The dialog is the real one, but opened with show() instead of a modal loop, so the steps can
  // be played in line and result() read once they have ended it.
  int RunPrintDialog(TPageListStruct& pages) override {
    TVeloraPrintDialog dialog(pages, session_.Options().Chinese != 0, mainWindow_);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    shownSelections.push_back(SelectedRows(*dialog.PageList()));
    const std::vector<int> steps = dialogSteps.empty() ? std::vector<int>{EscapeStep} : dialogSteps.front();
    if (!dialogSteps.empty()) dialogSteps.pop_front();
    for (int step : steps) Perform(dialog, step);
    EXPECT_FALSE(dialog.isVisible()) << "the script left the dialog open";
    // A dialog that is still open has no answer yet, so it is reported as rejected, besides the
    // failed expectation above.
    return dialog.isVisible() ? QDialog::Rejected : dialog.result();
  }
  void SetUpPrinter() override { ++setups; }
  bool ConfirmPrinter() override {
    EXPECT_FALSE(printDialogs.empty()) << "an unexpected print dialog";
    if (printDialogs.empty()) return false;
    // Copied out before pop_front, which destroys the entry; a reference would dangle by the time
    // it is called below.
    const auto dialog = printDialogs.front();
    printDialogs.pop_front();
    return dialog(printer_);
  }
};

// The screen as the user sees it: document, page, zoom, scroll position
// and the picture itself.
struct TScreen {
  bool open = false;
  int page = -1;
  TPrintMode printMode = TPrintMode::Print;
  int scrollX = 0, scrollY = 0;
  double zoom = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<TRgbColor> colors;

  static TScreen Of(TDocumentSession& session) {
    // The values fill the fields in the order they are declared, so moving a field means moving
    // its value here. Pixels and colours stay empty when there is no picture.
    TScreen s{session.DocOpen(), session.PageIndex(), session.PrintMode(), session.Geometry().ScrollX(),
              session.Geometry().ScrollY(), session.Zoom()};
    if (auto picture = session.RenderPicture()) {
      s.pixels = picture->Pixels();
      s.colors = picture->Colors();
    }
    return s;
  }
  // The document being open and the Screen mode are checked against fixed values, not against
  // `before`. The check for empty pixels keeps two missing pictures from passing as equal.
  void ExpectSameAs(const TScreen& before) const {
    EXPECT_TRUE(open);
    EXPECT_EQ(page, before.page);
    EXPECT_EQ(printMode, TPrintMode::Screen);
    EXPECT_EQ(zoom, before.zoom);
    EXPECT_EQ(scrollX, before.scrollX);
    EXPECT_EQ(scrollY, before.scrollY);
    EXPECT_FALSE(pixels.empty());
    EXPECT_TRUE(pixels == before.pixels && colors == before.colors) << "the picture of the screen changed";
  }
};

class PrintCommandTest : public ::testing::Test {
 protected:
  // The session is shared by the tests, so what an earlier one left in it (message boxes, chosen
  // pages, page, zoom, scroll position) is set anew here. Page index 1 and scroll position (1, 2)
  // are not zero, so a command that put the screen back to the start would be noticed. A failed
  // ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(d.Ready()) << d.Problem();
    d.platform.Clear();
    d.session.SetPrintSelection(std::nullopt);
    ASSERT_EQ(d.session.GoToPage(1), 0);
    d.session.SetZoom(0.3);
    d.session.ScrollTo(1, 2);
    mainWindow.resize(400, 300);
    mainWindow.show();
  }

  // A print dialog answer that sends the job into a PDF file.
  static std::function<bool(QPrinter&)> ToPdfFile(const std::string& path, int dpi) {
    // Path and resolution are captured by value because the function is kept in printDialogs and
    // called later, inside Run(), when the arguments are gone.
    return [path, dpi](QPrinter& printer) {
      ToPdf(printer, path, dpi, QPrinter::GrayScale);
      return true;
    };
  }

  // Each sheet of the file against the screen's picture of the page at 1:1.
  void ExpectSheetsShow(const std::string& pdf, const std::vector<int>& pages) {
    const std::vector<GreyImage> sheets = PdfPages(pdf, 600, d.dir, TPdfRasteriser::Cairo);
    ASSERT_EQ(sheets.size(), pages.size()) << pdf;
    // Nothing is painted on this second printer. Set up for the same file and resolution as the
    // job, it gives the printable area and the centring offsets that the comparison needs.
    QPrinter probe(QPrinter::HighResolution);
    ToPdf(probe, pdf, 600);
    const TPrintGeometry g = PrintGeometry(d.session.Document(), PrinterCaps(probe));
    const QPoint at = PrintableOrigin(probe);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE("sheet " + std::to_string(i + 1));
      const TInkComparison c = CompareInk(sheets[i], at.x(), at.y(), d.ScreenPicture(pages[i], 1.0, g.offsetX, g.offsetY));
      // Two blank pages would also differ in no pixel, so a least amount of ink is asked for
      // first.
      EXPECT_GT(c.sheetInk, 10000);
      EXPECT_EQ(c.differing, 0);
    }
  }

  TPrintedDocument& d = TPrintedDocument::Shared();
  QPrinter printer{QPrinter::HighResolution};
  QWidget mainWindow;
};

// SetUp cleared the kept choice, so the first opening shows all five rows selected. The script
// drops them and clicks rows 2 and 4, where the second click adds to the first. The second opening
// must then show {2, 4}, and Close leaves that choice in the session.
TEST_F(PrintCommandTest, PrintingPagesThreeAndFiveGivesTwoSheetsAndTheScreenBack) {
  const TScreen before = TScreen::Of(d.session);
  TScriptedPrintCommand command(d.session, printer, &mainWindow);
  const std::string pdf = d.dir.File("pages-3-5.pdf");
  command.dialogSteps = {{UnselectAllStep, ClickItem0 + 2, ClickItem0 + 4, PrintStep}, {CloseStep}};
  command.printDialogs = {ToPdfFile(pdf, 600)};
  command.Run();
  EXPECT_EQ(command.shownSelections, (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}, {2, 4}}));
  ExpectSheetsShow(pdf, {2, 4});
  // The job is named after the document's file, without its directory.
  const ProcessResult info = RunProcess({"pdfinfo", pdf});
  // rfind with position 0 can match only at the very start, so this asks whether the output begins
  // with the title line.
  EXPECT_EQ(info.out.rfind("Title:           paper.dvi\n", 0), 0u) << info.out;
  EXPECT_EQ(d.session.PrintSelection(), (std::optional<TPrintSelection>{{2, 4}}));
  TScreen::Of(d.session).ExpectSameAs(before);
  EXPECT_TRUE(mainWindow.isVisible());
  EXPECT_TRUE(d.platform.Boxes().empty()) << d.platform.LastBoxText();
}

// Odd pages, then in the dialog that comes back all and even pages: two
// files with the right pages; the next Print command starts with the even
// pages chosen.
TEST_F(PrintCommandTest, OddThenEvenPagesInOneGoAndTheChoiceIsKept) {
  TScriptedPrintCommand command(d.session, printer, &mainWindow);
  const std::string odd = d.dir.File("odd.pdf"), even = d.dir.File("even.pdf");
  // Odd and even only narrow what is selected: {0, 1, 2, 3, 4} becomes {0, 2, 4} for the first
  // file. Even pages alone would then leave nothing, so the second round selects all again before
  // narrowing to {1, 3}.
  command.dialogSteps = {{OddStep, PrintStep}, {SelectAllStep, EvenStep, PrintStep}, {CloseStep}};
  command.printDialogs = {ToPdfFile(odd, 600), ToPdfFile(even, 600)};
  command.Run();
  EXPECT_EQ(command.shownSelections, (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}, {0, 2, 4}, {1, 3}}));
  ExpectSheetsShow(odd, {0, 2, 4});
  ExpectSheetsShow(even, {1, 3});

  // A new command object carries nothing over from the first, so the rows {1, 3} it shows must
  // come from the selection kept in the session.
  TScriptedPrintCommand next(d.session, printer, &mainWindow);
  next.dialogSteps = {{EscapeStep}};
  next.Run();
  EXPECT_EQ(next.shownSelections, (std::vector<std::vector<int>>{{1, 3}}));
  EXPECT_EQ(d.session.PrintSelection(), (std::optional<TPrintSelection>{{1, 3}}));
}

TEST_F(PrintCommandTest, SetupComesBackToTheDialogAndEscapeKeepsTheLastChoice) {
  TScriptedPrintCommand command(d.session, printer, &mainWindow);
  // Setup ends the first dialog and records {1, 3}. In the second, everything is selected but
  // Escape copies nothing back, so {1, 3} is still the choice at the end.
  command.dialogSteps = {{EvenStep, SetupStep}, {SelectAllStep, EscapeStep}};
  command.Run();
  EXPECT_EQ(command.setups, 1);
  EXPECT_EQ(command.shownSelections, (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}, {1, 3}}));
  EXPECT_EQ(d.session.PrintSelection(), (std::optional<TPrintSelection>{{1, 3}}));
}

TEST_F(PrintCommandTest, CancellingThePrintDialogPrintsNothingAndGivesTheScreenBack) {
  const TScreen before = TScreen::Of(d.session);
  TScriptedPrintCommand command(d.session, printer, &mainWindow);
  const std::string pdf = d.dir.File("cancelled.pdf");
  command.dialogSteps = {{PrintStep}, {CloseStep}};
  // This runs in the middle of Run(), the one moment when the hidden window and the Print mode can
  // be seen; both are undone by the time Run() returns.
  command.printDialogs = {[&](QPrinter& p) {
    // The file is set up although the answer is Cancel, so that a job started all the same would
    // leave it where the check below looks.
    ToPdf(p, pdf, 600);
    EXPECT_TRUE(mainWindow.isHidden());
    // With the main window hidden, this dialog may be the last visible window, and Qt by default
    // quits when that one closes. The command has to switch this off here and on again afterwards,
    // as checked below.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed()) << "closing this dialog would end the program";
    EXPECT_EQ(d.session.PrintMode(), TPrintMode::Print);
    return false;
  }};
  command.Run();
  // access() returns 0 only when the file can be found, so any other value here means that nothing
  // was written.
  EXPECT_NE(access(pdf.c_str(), F_OK), 0) << "a cancelled job wrote " << pdf;
  TScreen::Of(d.session).ExpectSameAs(before);
  EXPECT_TRUE(mainWindow.isVisible());
  EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
  EXPECT_TRUE(d.platform.Boxes().empty()) << d.platform.LastBoxText();
}

TEST_F(PrintCommandTest, CancellingWhilePrintingLeavesNoFileAndGivesTheScreenBack) {
  const TScreen before = TScreen::Of(d.session);
  TScriptedPrintCommand command(d.session, printer, &mainWindow);
  const std::string pdf = d.dir.File("stopped.pdf");
  command.dialogSteps = {{PrintStep}, {CloseStep}};
  // Stays empty if the timer finds no visible progress dialog, in which case the comparison with
  // the label below fails.
  QString shown;
  command.printDialogs = {[&](QPrinter& p) {
    ToPdf(p, pdf, 600);
    // The first events the job lets through: the progress dialog's Cancel.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<TPrintProgress*>(w); progress && progress->isVisible()) {
          shown = progress->labelText();
          progress->cancel();
        }
    });
    return true;
  }};
  command.Run();
  EXPECT_EQ(shown, "Printing page 1 of 5");
  EXPECT_NE(access(pdf.c_str(), F_OK), 0) << "a cancelled job left " << pdf;
  TScreen::Of(d.session).ExpectSameAs(before);
  EXPECT_TRUE(d.platform.Boxes().empty()) << d.platform.LastBoxText();
}

// The file went away: reading the first chosen page fails (reported, the
// document closed), no sheet is printed and the command ends.
TEST_F(PrintCommandTest, AFirstPageThatCannotBeReadPrintsNoSheet) {
  // The test works on a copy because the file is deleted, and the shared document is still needed
  // by other tests.
  const std::string copy = d.dir.File("gone.dvi");
  ASSERT_EQ(RunProcess({"cp", d.dvi, copy}).exitCode, 0);
  ASSERT_EQ(d.session.LoadDocument(copy), 0);
  ASSERT_EQ(unlink(copy.c_str()), 0);
  TScriptedPrintCommand command(d.session, printer, &mainWindow);
  const std::string pdf = d.dir.File("never.pdf");
  // Only one opening is scripted. The size of shownSelections checked below proves that the dialog
  // does not come back once the document is closed.
  command.dialogSteps = {{PrintStep}};
  command.printDialogs = {ToPdfFile(pdf, 600)};
  command.Run();
  EXPECT_EQ(command.shownSelections.size(), 1u);
  EXPECT_NE(access(pdf.c_str(), F_OK), 0) << "a blank sheet was printed into " << pdf;
  EXPECT_FALSE(d.session.DocOpen());
  ASSERT_EQ(d.platform.Boxes().size(), 1u);
  EXPECT_EQ(d.session.PrintMode(), TPrintMode::Screen);
  EXPECT_TRUE(mainWindow.isVisible());
  ASSERT_EQ(d.session.LoadDocument(d.dvi), 0);  // for the tests after this one
}

TEST_F(PrintCommandTest, AFailingPrinterSaysSoAndLeavesDocumentAndScreenAsTheyWere) {
  const TReadOnlyDir locked(d.dir.File("locked"));
  // A user such as root can write into a read-only directory, and then the second case could not
  // fail as it has to.
  ASSERT_FALSE(locked.Writable()) << "cannot make a read-only directory here";
  struct TCase {
    const char* what;
    std::function<bool(QPrinter&)> printDialog;
    std::string message;
  };
  const std::string lockedPdf = d.dir.File("locked/out.pdf");
  const TCase cases[] = {
      {"no such printer",
       [](QPrinter& p) {
         p.setPrinterName("nosuch");
         return true;
       },
       "There is no printer to print on"},
      {"a PDF file in a read-only directory", ToPdfFile(lockedPdf, 300),
       "Cannot write the file \"" + lockedPdf + "\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    d.platform.Clear();
    const TScreen before = TScreen::Of(d.session);
    // A printer for each case, so that the name "nosuch" set in the first one does not carry over
    // into the second.
    QPrinter fresh(QPrinter::HighResolution);
    TScriptedPrintCommand command(d.session, fresh, &mainWindow);
    command.dialogSteps = {{PrintStep}, {CloseStep}};
    command.printDialogs = {c.printDialog};
    command.Run();
    ASSERT_EQ(d.platform.Boxes().size(), 1u);
    EXPECT_EQ(d.platform.Boxes()[0].text, c.message);
    EXPECT_EQ(d.platform.Boxes()[0].caption, "Error message");
    EXPECT_EQ(command.shownSelections.size(), 2u) << "the dialog came back after the failure";
    TScreen::Of(d.session).ExpectSameAs(before);
  }
}

// Where the red dotted page edges of the preview should run, in the preview
// page's pixels, and how many of their pixels are red.
struct TEdgeCheck {
  int redTop = 0, redLeft = 0, pageWidth = 0, pageHeight = 0;
};

// Each edge is looked for in a single row or column: the page's offset on the paper times the
// preview's scale, rounded to a pixel. Only pure red counts, as the comparison adds 1 for a match
// and 0 otherwise.
TEdgeCheck RedOnEdges(const QImage& page, const TPrintGeometry& g) {
  TEdgeCheck check{0, 0, page.width(), page.height()};
  const int top = int(std::lround(g.offsetY * g.factor)), left = int(std::lround(g.offsetX * g.factor));
  for (int x = 0; x < page.width(); ++x) check.redTop += page.pixel(x, top) == qRgb(255, 0, 0);
  for (int y = 0; y < page.height(); ++y) check.redLeft += page.pixel(left, y) == qRgb(255, 0, 0);
  return check;
}

TEST_F(PrintCommandTest, ThePreviewShowsAPageBoxOfThePapersShapeInBothOrientations) {
  const TScreen before = TScreen::Of(d.session);
  struct TCase {
    const char* what;
    QPageLayout::Orientation orientation;
    bool wide;
  };
  const TCase cases[] = {{"portrait", QPageLayout::Portrait, false}, {"landscape", QPageLayout::Landscape, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The command is built on this same printer, so the orientation set here reaches the preview
    // through it.
    printer.setPageOrientation(c.orientation);
    d.session.SetPrintSelection(TPrintSelection{2});
    TScriptedPrintCommand command(d.session, printer, &mainWindow);
    // An ASSERT inside the lambda leaves only the lambda, not the test. This flag, checked after
    // Preview(), also shows whether the timer ran at all.
    bool looked = false;
    // Once the preview's own loop runs: look at it, then close it.
    QTimer::singleShot(0, [&] {
      TModalFrame* frame = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TModalFrame*>(w); f && f->isVisible()) frame = f;
      ASSERT_NE(frame, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
      looked = true;
      EXPECT_EQ(frame->windowTitle(), "ZEREVUVIV Print Preview");
      EXPECT_TRUE(mainWindow.isHidden());
      EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed()) << "closing the preview would end the program";
      EXPECT_EQ(d.session.PrintMode(), TPrintMode::Preview);
      TPreviewLayout& layout = frame->Layout();
      TPreviewPage& page = layout.Page();
      const TPrinterCaps caps = PrinterCaps(printer);
      EXPECT_EQ(caps.horzRes > caps.vertRes, c.wide);
      const int margin = layout.MarginPixels();
      // The expected box is worked out again from the layout's present size and the printer's
      // resolution, so it holds for whatever size the frame came up in.
      const TPixelRect box = PreviewPageBox(layout.width(), layout.height(), caps.horzRes, caps.vertRes, margin);
      EXPECT_EQ(page.geometry(), QRect(box.left, box.top, box.width, box.height));
      EXPECT_EQ(page.width() > page.height(), c.wide);
      const QImage shot = frame->grab().toImage();
      shot.save(QString::fromStdString(d.dir.File(std::string("preview-") + c.what + ".png")));
      shot.save(QString("/tmp/printing-preview-%1.png").arg(c.what));
      // The grabbed picture can have more pixels than the widget on a scaled screen, so the
      // geometry below takes its width from the picture. In RGB32 a pixel reads back with full
      // alpha, as qRgb gives it, and the two can be compared directly.
      const QImage sheet = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
      // The sheet in device pixels, as the preview draws it.
      const TPrintGeometry g = PrintGeometry(d.session.Document(), caps, sheet.width());
      const TEdgeCheck edges = RedOnEdges(sheet, g);
      // The line is dotted, so only part of its pixels are red: on a sheet 400 pixels wide, more
      // than 100 must be.
      EXPECT_GT(edges.redTop, edges.pageWidth / 4) << "the top page edge is not dotted red";
      EXPECT_GT(edges.redLeft, edges.pageHeight / 4) << "the left page edge is not dotted red";
      // The red of the edges has to be left out by name: qGray gives (255 * 11) / 32 = 87 for it,
      // below 128, so the edges alone could pass for a printed page.
      long ink = 0;
      for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) ink += qGray(sheet.pixel(x, y)) < 128 && sheet.pixel(x, y) != qRgb(255, 0, 0);
      EXPECT_GT(ink, 50) << "no page drawn on the preview";
      // Closes the frame and so ends the loop that Preview() waits in.
      QTest::keyClick(frame, Qt::Key_Escape);
    });
    command.Preview();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(mainWindow.isVisible());
  }
  TScreen::Of(d.session).ExpectSameAs(before);
}

}  // namespace
}  // namespace zerevuviv
