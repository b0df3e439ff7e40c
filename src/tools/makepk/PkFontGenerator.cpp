#include "PkFontGenerator.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "MetafontModes.h"
#include "PkMaker.h"
#include "base/DocumentError.h"
#include "dvi/DocumentOpening.h"
#include "dvi/Prescan.h"
#include "fonts/FontLoading.h"
#include "fonts/PkFont.h"
#include "fonts/VirtualFonts.h"
#include "platform/FileAccess.h"
#include "platform/HeadlessPlatform.h"
#include "platform/PrintableText.h"
#include "platform/TexFontFinder.h"
#include "threads/ThreadCount.h"

namespace zerevuviv {

namespace {

struct TFontNeed {
  std::string name;     // as the document names it (area and name joined)
  int dpi = 0;          // FontDpi
  TMessage problem;     // why the font is still missing, once known
  std::string details;  // what mktexpk said about it
};

// Messages on stdout (unless quiet) and problems on stderr, in the chosen
// language; a line at a time from the threads that make fonts.
class TOutput {
 public:
  TOutput(bool chinese, bool quiet) : chinese_(chinese), quiet_(quiet) {}
  bool Chinese() const { return chinese_; }
  void Note(const TMessage& message) const {
    if (quiet_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    std::printf("makepk: %s\n", message.Text(chinese_).c_str());
    std::fflush(stdout);
  }
  void Problem(const std::string& text) const {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
  }

 private:
  bool chinese_, quiet_;
  mutable std::mutex mutex_;
};

std::string DefaultPkTemplate() { return ProgramDirOf(IdentityProgramPath()) + "PIXEL/DPI$d"; }

bool PkFileExists(const std::string& expandedTemplate, const TFontNeed& need) {
  for (int dpi = need.dpi - 1; dpi <= need.dpi + 1; ++dpi) {
    if (!ResolveFileName(PkFilePath(expandedTemplate, dpi, need.name)).empty()) return true;
  }
  return false;
}

// The document's PK fonts that its pages use (the prescan found glyphs of
// them), each name and dpi once (the Chinese fonts and ccdummy are not among
// them). false when the document cannot be read; the reason has been shown.
bool ReadFontNeeds(TViewerOptions& options, const std::string& document, std::vector<TFontNeed>& needs) {
  THeadlessPlatform platform;
  TMessenger messenger(platform, options);
  TDviDocument dvi(options, messenger, IdentityProgramPath());
  // As the viewer reads it: virtual fonts need no PK file, their base fonts do.
  dvi.Settings.TexFonts = &KpathseaFonts();
  if (OpenDocument(dvi, document) != 0 || PrescanDocument(dvi) != 0) return false;
  std::set<std::pair<std::string, int>> seen;
  for (std::size_t font = 0; font < dvi.Fonts.PkFonts.size(); ++font) {
    if (IsVirtualFont(dvi.Fonts, font)) continue;
    if (font >= dvi.Fonts.PkGlyphs.FontCount() || dvi.Fonts.PkGlyphs.CountOf(font) == 0) continue;  // no page sets it
    TFontNeed need;
    need.name = dvi.Fonts.PkFonts[font].name;
    need.dpi = FontDpi(dvi.Fonts.PkFonts[font], dvi.File.Mag, dvi.options.ResX);
    if (seen.insert({need.name, need.dpi}).second) needs.push_back(need);
  }
  CloseDocument(dvi);
  platform.FinishProgressLine();
  return true;
}

// FontDpi clamps to 16 bits, so its largest value stands for any larger one.
bool DpiInRange(int dpi) { return dpi >= 1 && dpi < std::numeric_limits<std::int16_t>::max(); }

// The fonts that may be handed to mktexpk; the others get their problem.
std::vector<TFontNeed*> Makeable(const std::vector<TFontNeed*>& missing) {
  std::vector<TFontNeed*> makeable;
  for (TFontNeed* need : missing) {
    if (!IsHarmlessFontName(need->name))
      need->problem = TMessage("字库名不能用作文件名, 拒绝生成", "the font name is refused as a file name");
    else if (!DpiInRange(need->dpi))
      need->problem = TMessage("分辨率超出范围", "the resolution is out of range");
    else
      makeable.push_back(need);
  }
  return makeable;
}

// A Type 1 font of the map files by ps2pk at its design size, any other
// by mktexpk.
TMadeFont MakeFont(TPkMaker& maker, const TMetafontMode& mode, const TOutput& output, const TFontNeed& need) {
  TMadeFont made;
  const std::optional<TTypeOneFont> typeOne = maker.TypeOneFontOf(need.name, made.problem);
  if (!made.problem.Empty()) return made;
  if (typeOne) {
    output.Note(FormatPair("生成 %s, %d dpi (ps2pk, %s, 设计尺寸 %.2fpt) ...",
                           "making %s at %d dpi (ps2pk, %s, design size %.2fpt) ...", need.name.c_str(), need.dpi,
                           typeOne->map.fontFile.c_str(), typeOne->metrics.DesignPoints()));
    return maker.MakeTypeOne(need.name, need.dpi, mode.base, *typeOne);
  }
  const std::string magnification = MetafontMagnification(need.dpi, mode.base);
  output.Note(FormatPair("生成 %s, %d dpi (mode %s, mag %s) ...", "making %s at %d dpi (mode %s, mag %s) ...",
                         need.name.c_str(), need.dpi, mode.name, magnification.c_str()));
  return maker.Make(need.name, need.dpi, mode);
}

// One font with `maker` (whose preparation left `problem`), installed into
// the PK tree.
void MakeOne(TPkMaker& maker, const TMessage& problem, const TMetafontMode& mode, const TOutput& output,
             const std::string& expandedTemplate, TFontNeed& need) {
  if (!problem.Empty()) {
    need.problem = problem;
    return;
  }
  if (InterruptRequested()) {
    need.problem = TMessage("被中断", "interrupted");
    return;
  }
  const TMadeFont made = MakeFont(maker, mode, output, need);
  if (!made.made) {
    need.problem = made.problem;
    need.details = made.details;
    return;
  }
  const std::string target = PkFilePath(expandedTemplate, need.dpi, need.name);
  if (InstallPkFile(made.pkFile, target, need.problem)) output.Note(FormatPair("已生成 %s", "made %s", target.c_str()));
}

// The fonts on as many threads as there are cores (at most ZEREVUVIV_THREADS).
void MakeFonts(const TViewerOptions& options, bool quiet, int maxFonts, const TOutput& output,
               const std::vector<TFontNeed*>& missing) {
  std::vector<TFontNeed*> makeable = Makeable(missing);
  // A bound on what one document can cost in metafont runs and disk.
  for (std::size_t k = std::size_t(maxFonts); k < makeable.size(); ++k)
    makeable[k]->problem = FormatPair("一次最多生成%d个字库 (-L)", "more than %d fonts in one run (-L)", maxFonts);
  if (makeable.size() > std::size_t(maxFonts)) makeable.resize(std::size_t(maxFonts));
  if (makeable.empty()) return;
  const TTexLiveTools tools = TTexLiveTools::OnPath();
  if (tools.mktexpk.empty()) {
    for (TFontNeed* need : makeable)
      need->problem = TMessage("在PATH中找不到mktexpk (TeX Live)", "mktexpk (TeX Live) not found on PATH");
    return;
  }
  // Each thread has a maker of its own, with its own scratch tree; the fonts
  // are installed into the PK tree each under a temporary name first.
  const std::string expandedTemplate = ExpandedPkTemplateOf(options.PkPathTemplate);
  const TMetafontMode& mode = MetafontModeFor(options.ResX);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    TPkMaker maker(tools, quiet);
    TMessage problem;
    maker.Prepare(problem);
    for (std::size_t k = next++; k < makeable.size(); k = next++)
      MakeOne(maker, problem, mode, output, expandedTemplate, *makeable[k]);
  };
  const std::size_t threads = std::min<std::size_t>(std::size_t(AvailableThreads()), makeable.size());
  std::vector<std::thread> helpers;
  try {
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads share the fonts.
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

void ReportMissing(const TOutput& output, const std::vector<const TFontNeed*>& absent) {
  std::string text = output.Chinese() ? "makepk: 无法生成以下PK字库:\n" : "makepk: could not make these PK fonts:\n";
  for (const TFontNeed* need : absent) {
    const std::string& why = need->problem.Text(output.Chinese());
    text += Format(output.Chinese() ? "  %s, %d dpi: %s\n" : "  %s at %d dpi: %s\n", PrintableText(need->name).c_str(),
                   need->dpi, why.c_str());
    text += need->details;
  }
  output.Problem(text);
}

}  // namespace

bool IsHarmlessFontName(const std::string& name) {
  if (!IsSafePkFontName(name) || name[0] == '-') return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

int GenerateMissingPkFonts(const TMakepkArguments& arguments) {
  InstallInterruptHandlers();
  TViewerOptions options;
  options.Chinese = arguments.english ? 0 : 1;
  options.ResX = arguments.resX;
  options.ResY = arguments.resY;
  options.MagOverride = arguments.magnification;
  options.PkPathTemplate = arguments.pkTemplate.empty() ? DefaultPkTemplate() : arguments.pkTemplate;
  const TOutput output(options.Chinese != 0, arguments.quiet);

  std::vector<TFontNeed> needs;
  if (!ReadFontNeeds(options, arguments.document, needs)) return 1;
  const std::string expandedTemplate = ExpandedPkTemplateOf(options.PkPathTemplate);
  std::vector<TFontNeed*> missing;
  for (TFontNeed& need : needs) {
    if (!PkFileExists(expandedTemplate, need)) missing.push_back(&need);
  }
  if (!missing.empty()) MakeFonts(options, arguments.quiet, arguments.maxFonts, output, missing);

  // Judge by what exists now, whatever the runs reported.
  std::vector<const TFontNeed*> absent;
  for (TFontNeed* need : missing) {
    if (PkFileExists(expandedTemplate, *need)) continue;
    if (need->problem.Empty()) need->problem = TMessage("生成后仍找不到", "still not found after making it");
    absent.push_back(need);
  }
  if (!absent.empty()) {
    ReportMissing(output, absent);
    return 1;
  }
  output.Note(FormatPair("共 %d 个PK字库 (\"%s\") 都已存在, 新生成 %d 个", "all %d PK fonts of \"%s\" exist (%d made now)",
                         int(needs.size()), arguments.document.c_str(), int(missing.size())));
  return 0;
}

}  // namespace zerevuviv
