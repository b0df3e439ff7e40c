// The desktop previewer: reads the options, shows the frame and runs until
// the frame is closed. An invalid option is reported in a box and ends the
// program with status 2 before any window appears.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "base/Messenger.h"
#include "frame/MainWindow.h"
#include "options/OptionParser.h"
#include "options/UserPkTree.h"
#include "platform/FileAccess.h"
#include "platform/ProgramVersion.h"
#include "platform/QtPlatform.h"
#include "platform/QtTranslation.h"
#include "fonts/TypeOneFonts.h"
#include "platform/TexFontFinder.h"
#include "editor/ForwardSearch.h"
#include "sync/SourcePaths.h"
#include "sync/SyncRequests.h"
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

// The viewer's own "--" options, taken out before the viewer options are
// read: the editor template and a forward search.
struct TOwnArguments {
  std::optional<std::string> editor;
  std::optional<std::string> forwardSearch;
};

TOwnArguments TakeOwnArguments(int argc, char** argv, std::vector<const char*>& rest) {
  TOwnArguments own;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(EditorOptionPrefix, 0) == 0)
      own.editor = argument.substr(std::strlen(EditorOptionPrefix));
    else if (argument.rfind("--forward-search=", 0) == 0)
      own.forwardSearch = argument.substr(std::strlen("--forward-search="));
    else
      rest.push_back(argv[i]);
  }
  return own;
}

// The forward search's place, its file made absolute here (the running
// viewer's directory is another); an invalid one is said and ends the start.
std::optional<TSourceLocation> ForwardSearchPlace(const std::string& request, const TViewerOptions& options,
                                                  bool& bad) {
  auto source = ParseSourceRequest(request);
  TMessage problem;
  if (!source)
    problem = FormatPair("非法的源文件位置 \"%s\" (应为 --forward-search=行:列:文件)",
                         "Invalid source place \"%s\" (--forward-search=LINE:COLUMN:FILE expected)", request.c_str());
  else if (!options.DviName)
    problem = TMessage("--forward-search 需要指定文档", "--forward-search needs a document");
  bad = !source || !options.DviName;
  if (bad) {
    TQtPlatform platform(nullptr, options.Chinese != 0);
    TMessenger(platform, options).ShowError(problem);
    return std::nullopt;
  }
  source->file = AbsoluteSourcePath(source->file, WorkingDirectory());
  return source;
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
  const TOwnArguments own = TakeOwnArguments(argc, argv, arguments);
  TViewerOptions options;
  const auto problem = ParseOptions(options, int(arguments.size()), arguments.data());
  const TQtTranslation qtTexts(options.Chinese != 0);
  if (problem) {
    TQtPlatform platform(nullptr, options.Chinese != 0);
    TMessenger(platform, options).ShowError(ExecutablePath() + ":\n\n" + *problem);
    return ExitBadOption;
  }
  options.PkPathTemplate = PkTemplateForUser(options.PkPathTemplate, ProgramDirOf(identityPath));
  std::optional<TSourceLocation> forwardSearch;
  if (own.forwardSearch) {
    bool bad = false;
    forwardSearch = ForwardSearchPlace(*own.forwardSearch, options, bad);
    if (bad) return ExitBadOption;
    // The viewer that shows the document already turns there itself.
    if (SendForwardSearch(QString::fromStdString(*options.DviName), *forwardSearch)) return 0;
  }
  TMainWindow window(options, identityPath);
  window.View().SetEditorCommandLine(own.editor);
  if (forwardSearch) window.ForwardSearchAtStart(*forwardSearch);
  // TeX Live's PK files and virtual fonts, found through kpathsea; set
  // before the start-up document opens from the event loop.
  window.View().Session().Document().Settings.TexFonts = &KpathseaFonts();
  window.View().Session().Document().Settings.PreferPkFiles = PkFilesPreferredByEnvironment();
  window.show();
  return application.exec();
}
