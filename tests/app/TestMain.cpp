// GoogleTest's main for the viewer's tests: one QApplication for the whole
// run, on the offscreen platform unless the environment chooses another.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No print server: the printers Qt lists are then the same on every
  // machine (none), whatever queues this one has.
  qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
