// Back and forward through the places jumps left, as a browser goes.
#include "session/JumpHistory.h"

#include <gtest/gtest.h>

namespace zerevuviv {
namespace {

// The middle field stays 0, so places in these tests differ by page and by y alone.
TJumpPlace At(int page, int y = 0) { return TJumpPlace{page, 0, y}; }

TEST(JumpHistory, BackAndForwardRetraceTheJumps) {
  TJumpHistory history;
  EXPECT_FALSE(history.Back(At(0)));
  // 0 -> 4 -> 9 (scrolled) -> 2
  history.Record(At(0));
  history.Record(At(4));
  history.Record(At(9, 30));
  // Page 2 is never recorded; it enters the history when it is passed to Back, which keeps the
  // place being left for Forward. That is why the second Forward below can return it.
  const TJumpPlace shown = At(2);
  EXPECT_EQ(history.Back(shown), At(9, 30));
  EXPECT_EQ(history.Back(At(9, 30)), At(4));
  EXPECT_TRUE(history.CanGoForward());
  EXPECT_EQ(history.Forward(At(4)), At(9, 30));
  EXPECT_EQ(history.Forward(At(9, 30)), shown);
  EXPECT_FALSE(history.Forward(shown));
  EXPECT_EQ(history.Back(shown), At(9, 30));
}

TEST(JumpHistory, ANewJumpForgetsThePlacesAhead) {
  TJumpHistory history;
  history.Record(At(0));
  history.Record(At(4));
  ASSERT_EQ(history.Back(At(7)), At(4));
  // The Back above left 7 ahead. Recording 4 drops 7 and puts 4 behind again on top of 0, so Back
  // gives 4, then 0.
  history.Record(At(4));  // from 4 to 5
  EXPECT_FALSE(history.CanGoForward());
  EXPECT_EQ(history.Back(At(5)), At(4));
  EXPECT_EQ(history.Back(At(4)), At(0));
  EXPECT_FALSE(history.CanGoBack());
}

TEST(JumpHistory, KeepsTheNewestPlacesOnceEach) {
  TJumpHistory history;
  history.Record(At(-1));  // no page shown yet
  EXPECT_FALSE(history.CanGoBack());
  history.Record(At(3));
  history.Record(At(3));
  EXPECT_EQ(history.Back(At(8)), At(3));
  EXPECT_FALSE(history.CanGoBack());

  history.Clear();
  // Recording Limit + 20 pages pushes out 0 to 19, so the last step back ends at page 20.
  for (int page = 0; page < int(TJumpHistory::Limit) + 20; ++page) history.Record(At(page));
  int steps = 0, last = -1;
  TJumpPlace current = At(1000);
  while (const auto place = history.Back(current)) {
    ++steps;
    last = place->pageIndex;
    current = *place;
  }
  EXPECT_EQ(steps, int(TJumpHistory::Limit));
  EXPECT_EQ(last, 20) << "the oldest places went first";
}

}  // namespace
}  // namespace zerevuviv
