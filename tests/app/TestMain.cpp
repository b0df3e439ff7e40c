// GoogleTest's main for the viewer's tests: one QApplication for the whole
// run, on the offscreen platform unless the environment chooses another.
// The printing tests expect a machine without printers; CUPS_SERVER pointing
// at a socket that does not exist hides the machine's CUPS printers from Qt
// here and from the viewers the tests start, so that no test page reaches
// real paper or a queue's default dialog.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("CUPS_SERVER", "/nonexistent/zerevuviv-tests-have-no-cups.sock");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
