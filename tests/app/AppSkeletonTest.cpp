// The viewer's library links and a widget can be shown on the test platform.
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

TEST(AppSkeleton, WindowShowsOnTheTestPlatform) {
  QMainWindow window;
  window.resize(320, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.size(), QSize(320, 200));
}
