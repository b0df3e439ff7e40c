// A change of the window's size keeps the scroll position where the new
// ranges allow it, as a scroll bar keeps its thumb.
#include "session/DocumentSession.h"

#include "SessionFixture.h"

namespace zerevuviv {
namespace {

class SessionResizeTest : public SessionFixture {};

TEST_F(SessionResizeTest, TheScrollPositionSurvivesAResizeClampedToTheNewRanges) {
  options.Zoom = 1.0;
  ASSERT_EQ(Load(Document({1, 2})), 0) << platform.LastBoxText();
  session.ScrollTo(3, 4);
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{700, 500}, Case{820, 640}, Case{300, 300}}) {
    session.Resize(c.width, c.height);
    EXPECT_EQ(session.Geometry().ScrollX(), std::min(3, session.Geometry().RangeX())) << c.width;
    EXPECT_EQ(session.Geometry().ScrollY(), std::min(4, session.Geometry().RangeY())) << c.height;
    session.ScrollTo(3, 4);
  }
  // A window wider than the page leaves nothing to scroll across.
  session.Resize(20000, 300);
  EXPECT_EQ(session.Geometry().RangeX(), 0);
  EXPECT_EQ(session.Geometry().ScrollX(), 0);
  EXPECT_EQ(session.Geometry().ScrollY(), 4);
  // Without a document there is nothing to keep.
  session.UnloadDocument();
  session.Resize(700, 500);
  EXPECT_EQ(session.Geometry().ScrollX(), 0);
  EXPECT_EQ(session.Geometry().ScrollY(), 0);
}

}  // namespace
}  // namespace zerevuviv
