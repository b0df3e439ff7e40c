// A session that keeps the version it opened (zerevuviv-render): pages come
// from the file opened first, never from a reload, and a file rewritten in
// place under it stops the run with a message saying so.
#include "session/DocumentSession.h"

#include <functional>

#include "SessionFixture.h"

namespace zerevuviv {
namespace {

class SessionKeptVersionTest : public SessionFixture {
 protected:
  SessionKeptVersionTest() { session.KeepOpenedVersion(); }
  std::size_t ItemCount() const { return session.Document().Page.DisplayList.Size(); }
  // The second version: four pages of four characters.
  static std::vector<std::uint8_t> SecondVersion() { return Document({1, 2, 3, 4}, {TFontOnPage{"cmr10", {'B', 'A', 'B', 'A'}}}); }
};

TEST_F(SessionKeptVersionTest, ANewFileUnderTheNameLeavesThePagesOfTheFirst) {
  ASSERT_EQ(Load(Document({1, 2, 3})), 0) << platform.LastBoxText();
  WriteDocument(SecondVersion());
  ASSERT_TRUE(session.FileChanged());
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Unchanged);
  EXPECT_EQ(session.Reload(), TReloadResult::Unchanged);
  for (const int page : {2, 1}) {
    EXPECT_EQ(session.GoToPage(page), 0) << platform.LastBoxText();
    EXPECT_EQ(session.PageIndex(), page);
    EXPECT_EQ(ItemCount(), 2u);  // A and the page's end, as the first version has it
  }
  EXPECT_EQ(session.ReadPage(0), 0);
  EXPECT_EQ(ItemCount(), 2u);
  EXPECT_EQ(session.Document().File.PageCount, 3);
  EXPECT_TRUE(platform.Boxes().empty()) << platform.LastBoxText();
}

TEST_F(SessionKeptVersionTest, AFileRewrittenInPlaceStopsAtTheNextPageWithAMessage) {
  struct Case {
    const char* what;
    std::function<int(TDocumentSession&)> read;
  };
  const Case cases[] = {
      {"a page turn", [](TDocumentSession& s) { return s.GoToPage(2); }},
      {"a page read for printing", [](TDocumentSession& s) { return s.ReadPage(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Load(Document({1, 2, 3})), 0) << platform.LastBoxText();
    // As TeX writes it: the same file truncated and written again.
    dir.Write("doc.dvi", SecondVersion());
    EXPECT_EQ(c.read(session), 1);
    EXPECT_FALSE(session.DocOpen());
    EXPECT_NE(platform.LastBoxText().find("The document \"" + DocumentPath() + "\" changed while it was being rendered"),
              std::string::npos)
        << platform.LastBoxText();
  }
}

TEST_F(SessionKeptVersionTest, AViewerSessionStillFollowsTheFile) {
  TDocumentSession viewer(platform, options, dir.File("zerevuviv.EXE"));
  ASSERT_EQ(viewer.LoadDocument(WriteDocument(Document({1, 2, 3}))), 0) << platform.LastBoxText();
  dir.Write("doc.dvi", SecondVersion());
  EXPECT_EQ(viewer.GoToPage(2), 0) << platform.LastBoxText();
  EXPECT_EQ(viewer.Document().File.PageCount, 4);
  EXPECT_EQ(viewer.Document().Page.DisplayList.Size(), 5u);
}

}  // namespace
}  // namespace zerevuviv
