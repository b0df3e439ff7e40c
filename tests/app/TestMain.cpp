// GoogleTest's main for the viewer's tests: one QApplication for the whole
// run, on the offscreen platform unless the environment chooses another.
// The printing tests expect a machine without printers; CUPS_SERVER pointing
// at a socket that does not exist hides the machine's CUPS printers from Qt
// here and from the viewers the tests start, so that no test page reaches
// real paper or a queue's default dialog. The user's settings and the places
// of documents go to a directory of the run's own, so that neither the
// machine's user nor one test changes what another sees.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("CUPS_SERVER", "/nonexistent/zerevuviv-tests-have-no-cups.sock");
  const QTemporaryDir userDirs;
  qputenv("XDG_CONFIG_HOME", (userDirs.path() + "/config").toLocal8Bit());
  qputenv("XDG_STATE_HOME", (userDirs.path() + "/state").toLocal8Bit());
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
