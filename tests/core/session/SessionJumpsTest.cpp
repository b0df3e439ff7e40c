// The session's jumps: which moves are recorded, where Back and Forward
// lead, and what a changed page selection or another document does to them.
#include <gtest/gtest.h>

#include "SessionFixture.h"

namespace zerevuviv {
namespace {

class SessionJumpsTest : public SessionFixture {
 protected:
  // A document of `pages` pages at 1:1, scrollable down.
  void LoadPages(int pages) {
    std::vector<std::int32_t> count0;
    for (int p = 1; p <= pages; ++p) count0.push_back(p);
    ASSERT_EQ(Load(Document(count0)), 0) << platform.LastBoxText();
    session.SetZoom(1);
    ASSERT_GT(session.Geometry().RangeY(), 10);
  }
};

TEST_F(SessionJumpsTest, JumpsAreRetracedWithTheirScrollPositions) {
  LoadPages(6);
  session.ScrollTo(0, 7);
  ASSERT_EQ(session.JumpToPage(3), 0);  // as the page dialogs do
  EXPECT_EQ(session.PageIndex(), 3);
  EXPECT_EQ(session.Geometry().ScrollY(), 0);
  session.NextPage();  // paging is no jump
  session.ScrollTo(0, 5);
  ASSERT_EQ(session.LastPage(), 0);
  EXPECT_EQ(session.PageIndex(), 5);

  ASSERT_EQ(session.GoBack(), 0);
  EXPECT_EQ(session.Place(), (TJumpPlace{4, 0, 5}));
  ASSERT_EQ(session.GoBack(), 0);
  EXPECT_EQ(session.Place(), (TJumpPlace{0, 0, 7}));
  EXPECT_EQ(session.GoBack(), 0);  // nothing further back
  EXPECT_EQ(session.PageIndex(), 0);

  ASSERT_EQ(session.GoForward(), 0);
  EXPECT_EQ(session.Place(), (TJumpPlace{4, 0, 5}));
  ASSERT_EQ(session.GoForward(), 0);
  EXPECT_EQ(session.PageIndex(), 5);
  EXPECT_FALSE(session.Jumps().CanGoForward());

  // A jump within a page (a link) records its place too; one to the place
  // shown records nothing.
  ASSERT_EQ(session.JumpTo(TJumpPlace{5, 0, 9}), 0);
  EXPECT_EQ(session.Geometry().ScrollY(), 9);
  session.JumpTo(session.Place());
  session.JumpToPage(5);
  ASSERT_EQ(session.GoBack(), 0);
  EXPECT_EQ(session.Place(), (TJumpPlace{5, 0, 0}));
}

TEST_F(SessionJumpsTest, FirstAndLastAreThoseOfThePageSelection) {
  options.PageList = "2:4";
  LoadPages(6);
  EXPECT_EQ(session.PageIndex(), 1);
  session.LastPage();
  EXPECT_EQ(session.PageIndex(), 3);
  session.FirstPage();
  EXPECT_EQ(session.PageIndex(), 1);
  // A jump to a page the selection leaves out goes nowhere and records nothing.
  session.GoBack();
  EXPECT_EQ(session.PageIndex(), 3);
  session.JumpToPage(5);
  EXPECT_EQ(session.PageIndex(), 3);
  EXPECT_TRUE(session.Jumps().CanGoForward());
}

TEST_F(SessionJumpsTest, PlacesOfPagesGoneArePassedAndAnotherDocumentForgetsAll) {
  LoadPages(8);
  session.JumpToPage(7);
  session.JumpToPage(2);
  session.JumpToPage(6);
  // TeX writes a shorter version: pages 7 and 8 are gone.
  WriteDocument(Document({1, 2, 3, 4, 5}));
  session.GoBack();  // the page left, 2, is still there
  EXPECT_EQ(session.PageIndex(), 2);
  session.GoBack();  // 7 is gone: on to 0
  EXPECT_EQ(session.PageIndex(), 0);
  EXPECT_FALSE(session.Jumps().CanGoBack());

  session.JumpToPage(4);
  const std::string other = dir.Write("other.dvi", Document({1, 2, 3}));
  ASSERT_EQ(session.OpenFile(other), 0);
  EXPECT_FALSE(session.Jumps().CanGoBack());
  session.JumpToPage(2);
  ASSERT_EQ(session.LoadDocument(other), 0);  // the same document again keeps them
  EXPECT_TRUE(session.Jumps().CanGoBack());
}

}  // namespace
}  // namespace zerevuviv
