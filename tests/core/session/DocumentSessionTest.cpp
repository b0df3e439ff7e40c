// Loading, paging, zooming and closing through the session.
#include "session/DocumentSession.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "SessionFixture.h"
#include "bitmaps/GlyphTables.h"
#include "dvi/DocumentOpening.h"
#include "platform/MemoryDevice.h"

namespace zerevuviv {
namespace {

// Gives the session tests their own suite name over the shared fixture. The tests drive the
// session through its public commands, then look at its state, at the message boxes the scripted
// platform collected and at what the view was told.
class DocumentSessionTest : public SessionFixture {};

// Each case may first show a page of an earlier document, then loads another under a selection.
// The page index is kept if it still exists and is selected; otherwise the first selected page is
// shown.
TEST_F(DocumentSessionTest, LoadShowsTheKeptPageOrTheFirstSelectedOne) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> count0;
    std::string pageList;
    std::int16_t oddEven;
    // Zero-based, as is `shown`; -1 skips the earlier load, so the session starts without a page.
    int pageIndex;  // shown before the load, in a document of `before` pages
    int shown;      // -1: "No page selected"
    std::vector<std::int32_t> before = {1, 2, 3};
  };
  // The list "2:" starts at TeX page 2, which is index 1. In the case that keeps a missing page,
  // index 2 does not exist in a document of one page, so index 0 is shown.
  const Case cases[] = {
      {"no page yet", {1, 2, 3}, "", 0, -1, 0},
      {"the kept page", {1, 2, 3}, "", 0, 2, 2},
      {"a kept page the document no longer has", {1}, "", 0, 2, 0},
      {"a kept page the list leaves out", {1, 2, 3}, "3", 0, 0, 2},
      {"the first page the list selects", {1, 2, 3}, "2:", 0, -1, 1},
      {"even pages only", {1, 2, 3, 4}, "", 2, -1, 1},
      {"a list that selects nothing", {1, 2, 3}, "7:9", 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new view, platform and session for each case keep boxes and the page index of one case out
    // of the next.
    TRecordingView caseView;
    ScriptedPlatform casePlatform;
    TViewerOptions caseOptions = options;
    caseOptions.PageList = c.pageList;
    caseOptions.OddEven = c.oddEven;
    TDocumentSession caseSession(casePlatform, caseOptions, dir.File("zerevuviv.EXE"));
    caseSession.SetView(&caseView);
    if (c.pageIndex >= 0) {
      // A page left from the version shown before.
      caseOptions.PageList.clear();
      // With the case's selection still in force, the earlier load or GoToPage could refuse the
      // page wanted here. The session sees later changes to these options, so they can be put back
      // before the second load.
      caseOptions.OddEven = 0;
      ASSERT_EQ(caseSession.LoadDocument(WriteDocument(Document(c.before))), 0);
      ASSERT_EQ(caseSession.GoToPage(c.pageIndex), 0);
      ASSERT_EQ(caseSession.PageIndex(), c.pageIndex);
      caseOptions.PageList = c.pageList;
      caseOptions.OddEven = c.oddEven;
    }
    const int result = caseSession.LoadDocument(WriteDocument(Document(c.count0)));
    if (c.shown < 0) {
      EXPECT_EQ(result, 1);
      // The box is read by index below, so the test must stop if there is none.
      ASSERT_EQ(casePlatform.Boxes().size(), 1u);
      EXPECT_EQ(casePlatform.Boxes()[0].text, "No page selected");
      EXPECT_EQ(casePlatform.Boxes()[0].caption, "");
      EXPECT_EQ(casePlatform.Boxes()[0].icon, TBoxIcon::Information);
      EXPECT_FALSE(caseSession.DocOpen());
      EXPECT_FALSE(caseSession.Document().IsOpen);
      EXPECT_FALSE(caseSession.DocumentName());
      EXPECT_EQ(caseSession.PageIndex(), -1);
      continue;
    }
    EXPECT_EQ(result, 0) << casePlatform.LastBoxText();
    EXPECT_TRUE(caseSession.DocOpen());
    EXPECT_TRUE(caseSession.PageReady());
    EXPECT_TRUE(caseSession.Idle());
    EXPECT_EQ(caseSession.PageIndex(), c.shown);
    // The page is read and the file closed so that TeX may rewrite it.
    EXPECT_FALSE(caseSession.Document().File.Reader.IsOpen());
    EXPECT_FALSE(caseSession.FileChanged());
    EXPECT_FALSE(caseView.busyChanges.empty());
    // The last change reported must be the end of the busy state, or the view would go on showing
    // it.
    EXPECT_FALSE(caseView.busyChanges.back());
  }
}

// A good document is loaded and scrolled first, so that the checks show the old page, name and
// scroll position being cleared and not merely never set.
TEST_F(DocumentSessionTest, AFailedLoadLeavesNoDocumentAndAnEmptyView) {
  ASSERT_EQ(Load(Document({1, 2})), 0);
  session.Geometry().ScrollTo(3, 3);
  std::vector<std::uint8_t> broken = Document({1, 2});
  // Half the length cuts off the postamble, which a DVI file carries at its end.
  broken.resize(broken.size() / 2);
  EXPECT_EQ(Load(broken), 1);
  EXPECT_EQ(platform.LastBoxText(), "Invalid DVI file");
  EXPECT_FALSE(session.DocOpen());
  EXPECT_FALSE(session.PageReady());
  EXPECT_TRUE(session.Idle());
  EXPECT_FALSE(session.DocumentName());
  EXPECT_EQ(session.PageIndex(), -1);
  EXPECT_EQ(session.Geometry().RangeX(), 0);
  EXPECT_EQ(session.Geometry().ScrollY(), 0);
  EXPECT_EQ(session.Caption(TMessage("程序", "Program")), "Program");
  EXPECT_FALSE(view.busyChanges.back());

  // A missing font fails the same way; nothing is painted afterwards.
  ASSERT_EQ(std::remove(dir.File("PIXEL/DPI600/cmr10.PK").c_str()), 0);
  platform.SetStartResult(2);  // no generator
  EXPECT_EQ(Load(Document({1})), 1);
  EXPECT_FALSE(session.DocOpen());
  TMemoryDevice image(20, 20);
  session.Paint(image, TViewRect{0, 0, 20, 20});
  // Equal opposite corners show a plain background without fixing its colour.
  EXPECT_EQ(image.Color(0, 0), image.Color(19, 19));
}

// The list "2" leaves out index 0, so landing there shows that the selection was dropped before
// the page was chosen. A plain load keeps the selection, as the filter tests rely on.
TEST_F(DocumentSessionTest, OpeningAFileFromTheDialogDropsTheCommandLinesSelection) {
  options.PageList = "2";
  options.OddEven = 1;
  options.UseSequenceNumbers = 1;
  ASSERT_EQ(session.OpenFile(WriteDocument(Document({1, 2, 3}))), 0);
  EXPECT_EQ(session.PageIndex(), 0);
  EXPECT_EQ(options.PageList, "");
  EXPECT_EQ(options.OddEven, 0);
  EXPECT_EQ(options.UseSequenceNumbers, 0);
}

// With odd numbers only, five pages leave indexes 0, 2 and 4. The steps run on one session, each
// starting from the page the one before left.
TEST_F(DocumentSessionTest, PageCommandsSkipPagesTheFilterLeavesOut) {
  options.OddEven = 1;  // odd TeX numbers
  ASSERT_EQ(Load(Document({1, 2, 3, 4, 5})), 0);
  struct Step {
    const char* what;
    int (TDocumentSession::*command)();
    int page;
  };
  const Step steps[] = {
      {"previous on the first does nothing", &TDocumentSession::PreviousPage, 0},
      {"next skips the even page", &TDocumentSession::NextPage, 2},
      {"next again", &TDocumentSession::NextPage, 4},
      {"next on the last does nothing", &TDocumentSession::NextPage, 4},
      {"previous", &TDocumentSession::PreviousPage, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A command with nowhere to go still returns 0; it is not an error.
    EXPECT_EQ((session.*step.command)(), 0);
    EXPECT_EQ(session.PageIndex(), step.page);
    EXPECT_TRUE(session.PageReady());
  }
  // Going to a page the filter leaves out, or beyond the end, does nothing.
  for (int page : {1, 3, -1, 5, 99}) {
    // Indexes 1 and 3 exist but hold even pages, while -1, 5 and 99 lie outside the document; both
    // kinds leave index 2 shown.
    EXPECT_EQ(session.GoToPage(page), 0);
    EXPECT_EQ(session.PageIndex(), 2);
  }
  EXPECT_EQ(session.Caption(TMessage("程序", "Program")), "doc.dvi - Page 3");
  // The caption is built at each call, so the language changes without a new load.
  options.Chinese = 1;
  EXPECT_EQ(session.Caption(TMessage("程序", "Program")), "doc.dvi - 第3页");
  EXPECT_TRUE(platform.Boxes().empty());
}

TEST_F(DocumentSessionTest, APageChangeStartsAtTheTopLeftCorner) {
  options.Zoom = 1.0;
  ASSERT_EQ(Load(Document({1, 2})), 0);
  session.Viewport(TViewportCommand::BottomRight);
  // Without a real scroll offset here, the zeros checked after the page change would prove
  // nothing.
  ASSERT_GT(session.Geometry().ScrollY(), 0);
  ASSERT_EQ(session.NextPage(), 0);
  EXPECT_EQ(session.Geometry().ScrollX(), 0);
  EXPECT_EQ(session.Geometry().ScrollY(), 0);
}

TEST_F(DocumentSessionTest, AResizeKeepsTheScrollPositionWithinTheNewRanges) {
  options.Zoom = 1.0;
  ASSERT_EQ(Load(Document({1})), 0);
  session.ScrollTo(2, 3);
  // Counted after ScrollTo, so that only erasing caused by the resize would show.
  const int erasing = view.erasing;
  session.Resize(700, 500);  // more to scroll: the position stays
  EXPECT_EQ(session.Geometry().ClientWidth(), 700);
  EXPECT_EQ(session.Geometry().ScrollX(), 2);
  EXPECT_EQ(session.Geometry().ScrollY(), 3);
  EXPECT_EQ(view.erasing, erasing);  // a new layout repaints without erasing
  // With a range of 0 the only valid position is 0, so the earlier 2 and 3 must be given up.
  session.Resize(6000, 8000);  // the whole picture fits: nothing to scroll
  EXPECT_EQ(session.Geometry().RangeX(), 0);
  EXPECT_EQ(session.Geometry().ScrollX(), 0);
  EXPECT_EQ(session.Geometry().ScrollY(), 0);
}

// The session closes the file after reading a page, so NextPage has to open it again and meets the
// overwritten bytes.
TEST_F(DocumentSessionTest, APageThatCannotBeReadClosesTheDocument) {
  const std::vector<std::uint8_t> bytes = Document({1, 2});
  ASSERT_EQ(Load(bytes), 0) << platform.LastBoxText();
  // Overwritten in place with zeros, its length and time kept, so that
  // nothing tells the change: page 2 now begins with a character before
  // any font.
  const auto written = std::filesystem::last_write_time(DocumentPath());
  {
    // Opening for input as well as output keeps the file from being truncated, and binary mode
    // keeps its length exact.
    std::ofstream out(DocumentPath(), std::ios::binary | std::ios::in | std::ios::out);
    out.write(std::string(bytes.size(), '\0').data(), std::streamsize(bytes.size()));
  }
  // Set only after the block has closed the stream, because a later flush would change the time
  // again.
  std::filesystem::last_write_time(DocumentPath(), written);
  // If the change were noticed, the test would no longer reach the failure while reading a page.
  ASSERT_FALSE(session.FileChanged());
  EXPECT_EQ(session.NextPage(), 1);
  EXPECT_FALSE(session.DocOpen());
  EXPECT_FALSE(session.Document().IsOpen);
  EXPECT_FALSE(session.PageReady());
  EXPECT_EQ(session.PageIndex(), -1);
  EXPECT_EQ(platform.Boxes().size(), 1u);
  EXPECT_FALSE(view.busyChanges.back());
}

// ReadPage fills the one display list with another page but leaves the page index alone, so the
// index still names page 0 while PageReady turns false.
TEST_F(DocumentSessionTest, ReadingAnotherPageForPrintingThenShowingTheCurrentOneAgain) {
  ASSERT_EQ(Load(Document({1, 2}, {TFontOnPage{"cmr10", {'A'}}})), 0);
  const std::size_t items = session.Document().Page.DisplayList.Size();
  ASSERT_EQ(session.ReadPage(1), 0);
  EXPECT_FALSE(session.PageReady());
  EXPECT_EQ(session.PageIndex(), 0);
  EXPECT_FALSE(session.Document().File.Reader.IsOpen());
  // Going to the current page reads it again, since the list holds another.
  EXPECT_EQ(session.GoToPage(0), 0);
  EXPECT_TRUE(session.PageReady());
  EXPECT_EQ(session.ShowPageAgain(), 0);
  EXPECT_EQ(session.PageIndex(), 0);
  // The same number of items as at first shows that the list holds the current page again.
  EXPECT_EQ(session.Document().Page.DisplayList.Size(), items);
  EXPECT_EQ(session.ReadPage(2), 1);  // beyond the end
}

// Each step paints first so that a scaled glyph exists, then checks that the command frees it and
// repaints exactly when the zoom changes.
TEST_F(DocumentSessionTest, ZoomCommandsClampAndFreeTheScaledGlyphsOnlyOnAChange) {
  ASSERT_EQ(Load(Document({1})), 0);
  struct Step {
    const char* what;
    std::function<void()> command;
    double zoom;
    bool repaint;
  };
  // The steps build on each other, so their order matters. After 1:9 and one zoom out the zoom is
  // 0.0926; the fourth of the ten further steps would give 0.0447 and is held at 0.05. The fit
  // value is worked out while the table is built, before any step runs.
  const Step steps[] = {
      {"1:1", [&] { session.ZoomOneTo(1); }, 1.0, true},
      {"1:1 again changes nothing", [&] { session.ZoomOneTo(1); }, 1.0, false},
      {"zoom in stays at 1", [&] { session.ZoomIn(); }, 1.0, false},
      {"zoom out", [&] { session.ZoomOut(); }, 1.0 / 1.2, true},
      {"1:5", [&] { session.ZoomOneTo(5); }, 0.2, true},
      {"zoom in", [&] { session.ZoomIn(); }, 0.2 * 1.2, true},
      {"1:9", [&] { session.ZoomOneTo(9); }, 1.0 / 9, true},
      {"zoom out", [&] { session.ZoomOut(); }, 1.0 / 9 / 1.2, true},
      {"zoom out stops at 0.05", [&] { for (int i = 0; i < 10; ++i) session.ZoomOut(); }, 0.05, true},
      {"fit to an 800 x 600 window", [&] { session.FitToWindow(); },
       FitZoom(PageExtentOf(session.Document()), 800, 600), true},
  };
  TMemoryDevice image(400, 400);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    session.Paint(image, TViewRect{0, 0, 400, 400});
    // The reference is used again after the command, which relies on a zoom command freeing only
    // the scaled image and leaving the glyph record in place.
    const TPkGlyph& glyph = session.Document().Fonts.PkGlyphs.glyphs.at(0);
    ASSERT_NE(glyph.scaledImage, nullptr);
    const int erasing = view.erasing;
    step.command();
    EXPECT_DOUBLE_EQ(session.Zoom(), step.zoom);
    EXPECT_EQ(view.erasing > erasing, step.repaint);
    EXPECT_EQ(glyph.scaledImage == nullptr, step.repaint);
  }
  // The layout follows the zoom.
  EXPECT_EQ(session.Geometry().OriginX(), PictureLayout(session.Document()).originX);
}

// A zoom in would turn 0.3 into 0.36, so an unchanged 0.3 shows that the options are not touched
// without a document.
TEST_F(DocumentSessionTest, WithoutADocumentCommandsDoNothing) {
  options.Zoom = 0.3;
  session.ZoomIn();
  session.FitToWindow();
  EXPECT_EQ(options.Zoom, 0.3);
  EXPECT_EQ(session.NextPage(), 0);
  EXPECT_EQ(session.GoToPage(0), 0);
  session.Viewport(TViewportCommand::BottomRight);
  EXPECT_EQ(session.Geometry().ScrollX(), 0);
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Unchanged);
  EXPECT_TRUE(session.MissingPkFontFiles().empty());
  EXPECT_TRUE(platform.Boxes().empty());
}

TEST_F(DocumentSessionTest, MissingPkFontFilesNamesTheFilesTheTreeLacks) {
  // A font that is defined but sets no character needs no file, so the load succeeds without one
  // for cmbx10.
  ASSERT_EQ(Load(Document({1}, {TFontOnPage{"cmr10", {'A'}}, TFontOnPage{"cmbx10", {}}})), 0);
  EXPECT_TRUE(session.MissingPkFontFiles().empty());  // cmbx10 sets no character: no file needed
  // While the generator runs the document is still open: its box asks.
  std::vector<std::vector<std::string>> whileRunning;
  // Asked from inside the generator's start, in the middle of the load, because a failed load
  // leaves no document to ask about afterwards.
  platform.OnStart([&](const std::vector<std::string>&) { whileRunning.push_back(session.MissingPkFontFiles()); });
  // The start gives 33 but no font file appears, so the load still fails.
  platform.SetStartResult(33);
  platform.Clear();
  EXPECT_EQ(Load(Document({1}, {TFontOnPage{"cmr10", {'A'}}, TFontOnPage{"cmbx10", {'B'}}})), 1);
  // One start for the one file lacking; cmr10 is already in the tree.
  ASSERT_EQ(whileRunning.size(), 1u);
  EXPECT_EQ(whileRunning[0], std::vector<std::string>{dir.File("PIXEL/DPI600/cmbx10.PK")});

  // Once the generator has made it, the list is empty and the load succeeds.
  platform.OnStart([&](const std::vector<std::string>&) {
    // The file must be written before the question, which then finds nothing missing; the load
    // goes on to use the new font.
    WritePk("cmbx10", {'B'});
    whileRunning.push_back(session.MissingPkFontFiles());
  });
  EXPECT_EQ(Load(Document({1}, {TFontOnPage{"cmr10", {'A'}}, TFontOnPage{"cmbx10", {'B'}}})), 0);
  // The list still holds the answer from the failed load, so this run's answer is the second
  // entry.
  ASSERT_EQ(whileRunning.size(), 2u);
  EXPECT_TRUE(whileRunning[1].empty());
}

}  // namespace
}  // namespace zerevuviv
