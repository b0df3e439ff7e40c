// zerevuviv-render: opens a document exactly as the viewer does and reports
// on it or renders it, without a window.
#include <cstdio>
#include <string>
#include <vector>

#include "DisplayListDump.h"
#include "DocumentInfo.h"
#include "PageImages.h"
#include "PageTextOutput.h"
#include "RenderArguments.h"
#include "SyncCommands.h"
#include "TrueTypeCommands.h"
#include "fonts/TrueTypeAssignments.h"
#include "fonts/TypeOneFonts.h"
#include "options/OptionParser.h"
#include "options/UserPkTree.h"
#include "platform/FileAccess.h"
#include "platform/TexFontFinder.h"
#include "platform/HeadlessPlatform.h"
#include "platform/ProgramVersion.h"
#include "session/DocumentSession.h"
#include "threads/ThreadCount.h"

using namespace zerevuviv;

namespace {

// Status 1 is for work that was started and failed, 2 for options that cannot be used or an action
// or document name that is absent.
constexpr int ExitFailure = 1;
constexpr int ExitBadOption = 2;

// The viewer's options from all three sources. The identity path stands in
// for argv[0], so the INI file and options variable are the viewer's own.
std::optional<std::string> ReadViewerOptions(const TRenderArguments& arguments, const std::string& identityPath,
                                             TViewerOptions& options) {
  // These pointers are borrowed from identityPath and arguments, which must stay unchanged until
  // ParseOptions returns. Unlike main's own argv, the array has no null pointer at its end, so the
  // count is its only limit.
  std::vector<const char*> argv;
  argv.push_back(identityPath.c_str());
  for (std::size_t i = 1; i < arguments.viewerArguments.size(); ++i) argv.push_back(arguments.viewerArguments[i].c_str());
  return ParseOptions(options, int(argv.size()), argv.data());
}

// The assignment file's commands, in the order assign, remove, list.
int RunTrueTypeCommands(const TRenderArguments& arguments, TTrueTypeAssignments& trueTypeFonts,
                        TMessenger& messenger) {
  // A failure skips the commands after it, but an assignment already saved stays in the file when
  // the removal then fails.
  if (arguments.assignTrueType && AssignTrueTypeFace(trueTypeFonts, *arguments.assignTrueType, messenger) != 0)
    return 1;
  if (arguments.removeTrueType && RemoveTrueTypeAssignment(trueTypeFonts, *arguments.removeTrueType, messenger) != 0)
    return 1;
  if (arguments.listTrueType) ListTrueTypeAssignments(trueTypeFonts, messenger);
  return 0;
}

// --dump-page: any page of the document, selected or not.
int DumpPage(TDocumentSession& session, int index) {
  const int pageCount = session.Document().File.PageCount;
  if (index < 0 || index >= pageCount) {
    session.Messenger().ShowError(
        FormatPair("页索引%d超出范围 (0..%d)", "Page index %d is out of range (0..%d)", index, pageCount - 1));
    return 1;
  }
  // The page has to be read first: PrintDisplayList receives the document and no page index.
  if (session.ReadPage(index) != 0) return 1;
  PrintDisplayList(session.Document(), stdout);
  return 0;
}

}  // namespace

// Works in stages: own options, viewer options, assignment commands, loading, then the actions.
// The actions run in the order written below, not in that of the command line, and the first
// failure ends the run, leaving earlier output in place.
int main(int argc, char** argv) {
  TRenderArguments arguments;
  // No platform or messenger exists yet, so this message goes straight to standard error.
  if (auto error = ParseRenderArguments(argc, argv, arguments)) {
    std::fprintf(stderr, "zerevuviv-render: %s\n\n%s", error->c_str(), RenderUsage);
    return ExitBadOption;
  }
  // Help and version need no viewer options and no document. A bad argument anywhere on the line
  // still wins over them, since parsing comes first.
  if (arguments.help) {
    std::fputs(RenderUsage, stdout);
    return 0;
  }
  if (arguments.version) {
    std::printf("zerevuviv-render: %s\n%s\n", ProgramNameAndVersion(false).c_str(), BuildDateLine(false).c_str());
    return 0;
  }

  // Set up before the viewer options are read, because an error in those is already reported
  // through this platform.
  THeadlessPlatform platform;
  platform.SetAnswer(arguments.answerYes);
  platform.SetVerbose(arguments.verbose);
  TViewerOptions options;
  const std::string identityPath = IdentityProgramPath();
  if (auto message = ReadViewerOptions(arguments, identityPath, options)) {
    TMessenger messenger(platform, options);
    messenger.ShowError(ExecutablePath() + ":\n\n" + *message);
    return ExitBadOption;
  }
  // Done after parsing, which may set the template, and before the session receives the options.
  options.PkPathTemplate = PkTemplateForUser(options.PkPathTemplate, ProgramDirOf(identityPath));
  TMessenger messenger(platform, options);
  TTrueTypeAssignments trueTypeFonts = UserAssignments(identityPath);
  ReadAssignments(trueTypeFonts);
  // These commands need no document and run before one is opened, so their changes are saved even
  // if the run then stops for want of a document name.
  if (RunTrueTypeCommands(arguments, trueTypeFonts, messenger) != 0) return ExitFailure;
  const bool documentAction = arguments.info || arguments.dumpPage || arguments.output || arguments.textPage ||
                              arguments.find || arguments.synctexView || arguments.synctexEdit || arguments.links;
  if (!documentAction) {
    // An assignment command is a complete run by itself; without one, a document name alone is not
    // enough.
    if (arguments.listTrueType || arguments.assignTrueType || arguments.removeTrueType) return 0;
    std::fprintf(stderr, "zerevuviv-render: no action given\n\n%s", RenderUsage);
    return ExitBadOption;
  }
  if (!options.DviName) {
    std::fprintf(stderr, "zerevuviv-render: %s\n\n%s", options.Chinese ? "没有指定文件" : "no document named",
                 RenderUsage);
    return ExitBadOption;
  }

  // The session speaks through a relay, so that what is said about a page
  // drawn ahead of its turn waits until the pages before it are written.
  TPlatformRelay relay(platform);
  // The answer must agree with the one given to SetAnswer above, or a question would be answered
  // differently depending on the path it takes.
  const TMessageRoute route{relay, platform, arguments.answerYes ? TBoxAnswer::Yes : TBoxAnswer::No};
  const int threads = ThreadsFor(arguments.threads);
  // The relay, the options and the assignments are declared before the session and so are
  // destroyed after it; keep that order, as the session is given the relay and a pointer to the
  // assignments.
  TDocumentSession session(relay, options, identityPath);
  // TeX may write the file again while its pages are drawn: one run, one version.
  session.KeepOpenedVersion();
  // The settings are filled in before LoadDocument, so that loading already finds them.
  session.Document().Settings.TrueTypeFonts = &trueTypeFonts;
  session.Document().Settings.Threads = threads;
  session.Document().Settings.TexFonts = &KpathseaFonts();
  // The command line goes first; the environment decides only when --type1 was not given.
  session.Document().Settings.PreferPkFiles = arguments.preferPkFiles.value_or(PkFilesPreferredByEnvironment());
  const int failed = session.LoadDocument();
  // Called before the result is tested, so it happens on failure as well.
  platform.FinishProgressLine();
  if (failed) return ExitFailure;
  // The actions are independent, and several may be asked for in one run.
  if (arguments.info) PrintDocumentInfo(session.Document(), stdout);
  if (arguments.dumpPage && DumpPage(session, *arguments.dumpPage) != 0) return ExitFailure;
  if (arguments.textPage && PrintPageText(session, *arguments.textPage, stdout) != 0) return ExitFailure;
  if (arguments.find && PrintMatches(session, *arguments.find, stdout) != 0) return ExitFailure;
  if (arguments.synctexView && PrintSourcePlaces(session, *arguments.synctexView, stdout) != 0) return ExitFailure;
  if (arguments.synctexEdit && PrintSourceOfPoint(session, *arguments.synctexEdit, stdout) != 0) return ExitFailure;
  if (arguments.links && PrintPageLinks(session, *arguments.links, stdout) != 0) return ExitFailure;
  // `threads` is the resolved count also stored in the settings, not the raw -j value, which may
  // be 0.
  if (arguments.output && RenderSelectedPages(session, *arguments.output, arguments.frame, threads, &route) != 0)
    return ExitFailure;
  platform.FinishProgressLine();
  return 0;
}
