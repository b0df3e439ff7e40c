// The desktop previewer: reads the options, shows the frame and runs until
// the frame is closed. An invalid option is reported in a box and ends the
// program with status 2 before any window appears.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Messenger.h"
#include "frame/MainWindow.h"
#include "options/OptionParser.h"
#include "options/UserPkTree.h"
#include "platform/FileAccess.h"
#include "platform/ProgramVersion.h"
#include "platform/QtPlatform.h"
#include "platform/QtTranslation.h"
#include "platform/TexFontFinder.h"
#include "view/PageView.h"

using namespace zerevuviv;

namespace {

constexpr int ExitBadOption = 2;

// --version says who the program is, in the language the options choose (-e:
// English), without a display.
int PrintVersion(int argc, char** argv, const std::string& identityPath) {
  std::vector<const char*> arguments{identityPath.c_str()};
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") != 0) arguments.push_back(argv[i]);
  TViewerOptions options;
  const bool chinese = ParseOptions(options, int(arguments.size()), arguments.data()) ? true : options.Chinese != 0;
  std::printf("%s\n%s\n", ProgramNameAndVersion(chinese).c_str(), BuildDateLine(chinese).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) return PrintVersion(argc, argv, IdentityProgramPath());
  QApplication application(argc, argv);
  // The derived names (INI file, options variable, generator) come from the
  // identity path beside the executable; the arguments are the user's.
  const std::string identityPath = IdentityProgramPath();
  std::vector<const char*> arguments{identityPath.c_str()};
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  TViewerOptions options;
  const auto problem = ParseOptions(options, int(arguments.size()), arguments.data());
  const TQtTranslation qtTexts(options.Chinese != 0);
  if (problem) {
    TQtPlatform platform(nullptr, options.Chinese != 0);
    TMessenger(platform, options).ShowError(ExecutablePath() + ":\n\n" + *problem);
    return ExitBadOption;
  }
  options.PkPathTemplate = PkTemplateForUser(options.PkPathTemplate, ProgramDirOf(identityPath));
  TMainWindow window(options, identityPath);
  // TeX Live's PK files and virtual fonts, found through kpathsea; set
  // before the start-up document opens from the event loop.
  window.View().Session().Document().Settings.TexFonts = &KpathseaFonts();
  window.show();
  return application.exec();
}
