/*
 * Runs the TeX Live programs that turn one font at one resolution into a PK file, checks what they
 * wrote, and copies the result to its final place. Prepare must succeed first, because child runs,
 * lookups and logs build their paths from the scratch directory it creates. TypeOneFontOf then
 * decides the route: a font it returns goes to MakeTypeOne, and an empty result without a problem
 * goes to Make. Both start from an emptied destination and judge the run through Collect.
 * InstallPkFile has to follow before the next font is made or the maker is destroyed, since either
 * one deletes the produced file.
 */
#include "PkMaker.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "PkMetrics.h"
#include "base/DocumentError.h"
#include "platform/FileAccess.h"
#include "platform/FileReplacement.h"

namespace zerevuviv {

namespace fs = std::filesystem;

namespace {

constexpr unsigned char PkPre = 247, PkId = 89;
constexpr int TailLines = 6;

// mktexpk's helper scripts expand the destination directory inside an eval,
// so the scratch tree must lie under a path of plain characters.
bool IsPlainPath(const std::string& path) {
  // A relative path is refused as well, since the programs run with the scratch tree as their
  // working directory and would resolve it from there.
  if (path.empty() || path[0] != '/') return false;
  for (char c : path) {
    // The ranges are spelled out because isalnum depends on the locale and could let other bytes
    // through.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::string ScratchRoot() {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR counts only when it is a plain absolute path to an existing directory; "/home/a b/tmp"
  // fails on its space, and "/tmp" is used instead.
  if (tmp && IsPlainPath(tmp) && fs::is_directory(tmp)) return tmp;
  return "/tmp";
}

bool StartsLikePk(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char head[2] = {0, 0};
  // The casts matter where char is signed: byte 247 would otherwise compare as -9. A missing file
  // or one shorter than two bytes fails the read and gives false.
  return file.read(head, 2) && static_cast<unsigned char>(head[0]) == PkPre &&
         static_cast<unsigned char>(head[1]) == PkId;
}

std::vector<std::string> MktexpkArguments(const std::string& mktexpk, const std::string& name, int dpi,
                                          const TMetafontMode& mode, const std::string& destination) {
  // Each option and each value is an argv element of its own. The magnification is derived from
  // the same dpi and base that are passed beside it, so the three have to change together.
  return {mktexpk,
          "--mfmode", mode.name,
          "--bdpi", std::to_string(mode.base),
          "--mag", MetafontMagnification(dpi, mode.base),
          "--dpi", std::to_string(dpi),
          "--destdir", destination,
          name};
}

// A design size in points as ps2pk's -P reads it, whatever the locale.
std::string Points(double points) {
  char text[32];
  // to_chars writes no terminating zero, so the string is built up to the returned end; 10 points
  // gives "10.000000".
  const auto end = std::to_chars(text, text + sizeof text, points, std::chars_format::fixed, 6);
  return std::string(text, end.ptr);
}

// The command line mktexpk builds for a font of the map files, with the
// design size that it leaves out (ps2pk would render at 10 pt).
std::vector<std::string> Ps2pkArguments(const std::string& ps2pk, const TTypeOneFont& font, int dpi, int baseDpi,
                                        const std::string& produced) {
  // Values are joined to their option letters: dpi 300 with base 600 gives "-X300" and "-R600".
  // The font file and then the output file must come last, in that order.
  std::vector<std::string> argv = {ps2pk, "-v", "-X" + std::to_string(dpi), "-R" + std::to_string(baseDpi),
                                   "-P" + Points(font.metrics.DesignPoints())};
  // An empty map field means the font has no such setting, so its option is left out rather than
  // passed without a value.
  if (!font.map.slant.empty()) argv.push_back("-S" + font.map.slant);
  if (!font.map.extend.empty()) argv.push_back("-E" + font.map.extend);
  if (!font.map.encodingFile.empty()) argv.push_back("-e" + font.map.encodingFile);
  argv.push_back(font.map.fontFile);
  argv.push_back(produced);
  return argv;
}

TMessage OutcomeProblem(const char* program, const TChildResult& result, int timeoutSeconds) {
  // Meant for runs that Succeeded rejects. Only Exited leaves the switch, for the message with the
  // exit status; without a default label, compilers can warn when an outcome is added.
  switch (result.outcome) {
    case TChildOutcome::StartFailed:
      return FormatPair("%s无法启动 (%s)", "%s could not be started (%s)", program, std::strerror(result.error));
    case TChildOutcome::TimedOut:
      return FormatPair("%s在%d秒内没有完成, 已停止", "%s did not finish within %d seconds; stopped", program,
                        timeoutSeconds);
    case TChildOutcome::Interrupted:
      return TMessage("被中断", "interrupted");
    case TChildOutcome::Killed:
      return FormatPair("%s被信号终止", "%s was ended by a signal", program);
    case TChildOutcome::Exited:
      break;
  }
  return FormatPair("%s失败 (退出码 %d)", "%s failed (exit status %d)", program, result.exitStatus);
}

bool Succeeded(const TChildResult& result) { return result.outcome == TChildOutcome::Exited && result.exitStatus == 0; }

// The path among `paths` that kpsewhich gave for `file`, or "".
std::string PathOf(const std::vector<std::string>& paths, const std::string& file) {
  for (const std::string& path : paths) {
    // The slash test keeps "/f/xcmr10.tfm" from matching "cmr10.tfm". The strict size comparison
    // comes first because it keeps the index of that slash from wrapping below zero.
    if (path.size() > file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0 &&
        path[path.size() - file.size() - 1] == '/')
      return path;
  }
  return std::string();
}

// A TFM file counts its length in 16 bits of words: at most 256 KB.
constexpr std::int64_t MaxTfmFileBytes = std::int64_t(1) << 20;
// Far beyond any PK file a font generator makes (a CJK font at 1200 dpi is a few MB).
constexpr std::int64_t MaxMadePkFileBytes = std::int64_t(64) << 20;

// A file that cannot be opened gives an empty vector, which GiveTfmMetrics then rejects for lack
// of a preamble.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Buffered bytes may fail to reach the file only at the flush, so the state is tested after it;
  // a failed open shows up here too.
  return bool(file.flush());
}

}  // namespace

TTexLiveTools TTexLiveTools::OnPath() {
  // The order must follow the members of TTexLiveTools: all four are strings, so a swap would
  // compile and run the wrong program.
  return {FindOnPath("mktexpk"), FindOnPath("mktexmf"), FindOnPath("kpsewhich"), FindOnPath("ps2pk")};
}

TPkMaker::TPkMaker(TTexLiveTools tools, bool quiet, int timeoutSeconds)
    : tools_(std::move(tools)), quiet_(quiet), timeoutSeconds_(timeoutSeconds) {}

TPkMaker::~TPkMaker() {
  // Without a successful mkdtemp there is nothing to remove. The error_code overload keeps a
  // failed removal from throwing out of the destructor.
  if (scratch_.empty()) return;
  std::error_code ignored;
  fs::remove_all(scratch_, ignored);
}

bool TPkMaker::Prepare(TMessage& problem) {
  std::string pattern = ScratchRoot() + "/makepk-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    problem = FormatPair("无法建立临时目录 %s (%s)", "Cannot create a scratch directory %s (%s)", pattern.c_str(),
                         std::strerror(errno));
    return false;
  }
  // Stored before the subdirectories are made, so that the destructor also removes a tree left
  // half built by a failure below.
  scratch_ = pattern;
  std::error_code error;
  for (const char* sub : {"texmf-var", "tmp"}) {
    if (!fs::create_directory(scratch_ + "/" + sub, error)) {
      problem = FormatPair("无法建立临时目录 %s (%s)", "Cannot create a scratch directory %s (%s)",
                           (scratch_ + "/" + sub).c_str(), error.message().c_str());
      return false;
    }
  }
  return true;
}

std::vector<std::string> TPkMaker::Environment() const {
  std::vector<std::string> environment =
      EnvironmentWithout({"TEXMFVAR", "VARTEXFONTS", "TMPDIR", "KPSE_DOT", "ps_to_pk"});
  // mktexpk's own choice for fonts of the map files; Debian's default,
  // gsftopk, lacks its PostScript driver. (makepk runs ps2pk itself for the
  // Type 1 fonts it recognises.)
  environment.push_back("ps_to_pk=ps2pk");
  environment.push_back("TEXMFVAR=" + scratch_ + "/texmf-var");
  environment.push_back("VARTEXFONTS=" + scratch_ + "/texmf-var/fonts");
  environment.push_back("TMPDIR=" + scratch_ + "/tmp");
  environment.push_back("KPSE_DOT=" + scratch_);
  return environment;
}

std::string TPkMaker::FreshDestination() const {
  const std::string destination = scratch_ + "/dest";
  std::error_code error;
  // A file left from an earlier font must not pass for the result of this run. This also
  // invalidates the pkFile of every earlier TMadeFont.
  fs::remove_all(destination, error);
  fs::create_directory(destination, error);
  return destination;
}

TChildResult TPkMaker::Run(const std::vector<std::string>& argv, int outputFd, int errorFd) const {
  TChildRun run;
  run.argv = argv;
  run.environment = Environment();
  run.workingDir = scratch_;
  run.timeoutSeconds = timeoutSeconds_;
  run.outputFd = outputFd;
  run.errorFd = errorFd;
  return RunChild(run);
}

TChildResult TPkMaker::RunLogged(const std::vector<std::string>& argv) const {
  // O_TRUNC starts the log anew for each run, so that Tail quotes the program that has just failed
  // and not an earlier one.
  const int log = quiet_ ? open((scratch_ + "/make.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  const TChildResult result = Run(argv, log, -1);
  if (log >= 0) close(log);
  return result;
}

std::vector<std::string> TPkMaker::Lookup(const std::vector<std::string>& arguments) const {
  std::vector<std::string> paths;
  // A missing kpsewhich looks to callers just like a name that was not found.
  if (tools_.kpsewhich.empty()) return paths;
  const std::string answer = scratch_ + "/kpsewhich.out";
  const int output = open(answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (output >= 0 && quiet >= 0) {
    std::vector<std::string> argv = {tools_.kpsewhich};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Run(argv, output, quiet);  // it fails when some name is not found; the others are printed
  }
  if (output >= 0) close(output);
  if (quiet >= 0) close(quiet);
  // Names that were not found leave no line, so the answers do not line up with the arguments;
  // callers match them by file name with PathOf.
  std::ifstream file(answer);
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) paths.push_back(line);
  return paths;
}

// As mktexpk asks before anything else: a source found, or one that
// mktexmf can write (the sized ec and Sauter fonts).
bool TPkMaker::HasMetafontSource(const std::string& name) const {
  if (!PathOf(Lookup({name + ".mf"}), name + ".mf").empty()) return true;
  // The source is looked up first because that is cheaper than generating one; without mktexmf
  // only existing sources count.
  if (tools_.mktexmf.empty()) return false;
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool made = Succeeded(Run({tools_.mktexmf, name}, quiet, quiet));
  if (quiet >= 0) close(quiet);
  return made;
}

std::optional<TTypeOneFont> TPkMaker::TypeOneFontOf(const std::string& name, TMessage& problem) {
  // The optional separates "not looked up yet" from "no map files found", so kpsewhich is asked
  // for them once per maker even when the answer is empty.
  if (!mapFiles_) mapFiles_ = Lookup({"--format=map", "psfonts.map", "ps2pk.map"});
  std::optional<TPsFontEntry> entry = FindPsFontEntry(*mapFiles_, name);
  // The map entry is tested first, which spares fonts outside the maps the kpsewhich and mktexmf
  // runs.
  if (!entry || HasMetafontSource(name)) return std::nullopt;
  if (entry->fontFile.empty()) {
    // mktexpk's guess: the font's own name, or an 8r font's 8a original.
    std::string original = name;
    // For "ptmr8r" the guesses become ptmr8r.pfa, ptmr8r.pfb, ptmr8a.pfa and ptmr8a.pfb. For other
    // names the last two merely repeat the first two.
    if (original.size() > 2 && original.compare(original.size() - 2, 2, "8r") == 0)
      original.replace(original.size() - 2, 2, "8a");
    const std::vector<std::string> guesses = {name + ".pfa", name + ".pfb", original + ".pfa", original + ".pfb"};
    const std::vector<std::string> found = Lookup(guesses);
    // Walking the guesses rather than the answers makes their order decide, whatever order
    // kpsewhich prints in. The bare file name is stored, not the path found.
    for (const std::string& guess : guesses)
      if (entry->fontFile.empty() && !PathOf(found, guess).empty()) entry->fontFile = guess;
    if (entry->fontFile.empty()) return std::nullopt;  // mktexpk tries its other converters
  }
  const std::string tfm = PathOf(Lookup({name + ".tfm"}), name + ".tfm");
  std::optional<TTfmMetrics> metrics;
  std::vector<std::uint8_t> tfmBytes;
  std::int64_t tfmSize = 0;
  // Each branch that is taken sets a problem. The assignment inside a condition fills metrics on
  // the way, so it holds a value whenever the chain ends without one.
  if (tfm.empty()) {
    problem = FormatPair("找不到Type 1字库%s的TFM文件 (需要其设计尺寸)",
                         "no TFM file found for the Type 1 font %s (its design size is needed)", name.c_str());
  } else if (ReadWholeFile(tfm, MaxTfmFileBytes, tfmBytes, &tfmSize) == TWholeFileRead::TooLarge) {
    problem = FileTooLargeMessage(tfm, tfmSize, MaxTfmFileBytes);
  } else if (!(metrics = ReadTfmMetrics(tfmBytes))) {
    problem = FormatPair("TFM文件 %s 已损坏", "the TFM file %s is damaged", tfm.c_str());
  } else if (tools_.ps2pk.empty()) {
    problem = TMessage("在PATH中找不到ps2pk (TeX Live)", "ps2pk (TeX Live) not found on PATH");
  }
  // Tests the caller's object, so it must be passed in empty: an old message would turn a usable
  // font into a failure.
  if (!problem.Empty()) return std::nullopt;
  return TTypeOneFont{std::move(*entry), *metrics};
}

TMadeFont TPkMaker::Make(const std::string& name, int dpi, const TMetafontMode& mode) {
  const std::string destination = FreshDestination();
  const TChildResult result = RunLogged(MktexpkArguments(tools_.mktexpk, name, dpi, mode, destination));
  // The expected name is the font, a dot, the dpi and "pk": cmr10 at 600 dpi has to appear as
  // cmr10.600pk.
  return Collect("mktexpk", result, destination + "/" + name + "." + std::to_string(dpi) + "pk");
}

TMadeFont TPkMaker::MakeTypeOne(const std::string& name, int dpi, int baseDpi, const TTypeOneFont& font) {
  const std::string produced = FreshDestination() + "/" + name + "." + std::to_string(dpi) + "pk";
  TMadeFont made = Collect("ps2pk", RunLogged(Ps2pkArguments(tools_.ps2pk, font, dpi, baseDpi, produced)), produced);
  if (!made.made) return made;
  std::vector<std::uint8_t> pk = ReadBytes(produced);
  // Overwrites the design size, checksum and character widths in memory with those of the TFM
  // file; the file on disk changes only with WriteBytes.
  if (!GiveTfmMetrics(pk, font.metrics)) {
    // pkFile keeps its path in this failure and the next, so callers must go by made.
    made.made = false;
    made.problem = FormatPair("ps2pk生成的 %s 不是完整的PK文件", "%s made by ps2pk is no well-formed PK file",
                              fs::path(produced).filename().c_str());
  } else if (!WriteBytes(produced, pk)) {
    made.made = false;
    made.problem = FormatPair("无法写入 %s", "Cannot write %s", produced.c_str());
  }
  return made;
}

TMadeFont TPkMaker::Collect(const char* program, const TChildResult& result, const std::string& produced) const {
  TMadeFont made;
  std::error_code error;
  const std::string name = fs::path(produced).filename().string();
  const char* file = name.c_str();
  // Exit status 0 is not taken as proof: the file must also exist and begin as a PK file does.
  if (!Succeeded(result)) {
    made.problem = OutcomeProblem(program, result, timeoutSeconds_);
  } else if (!fs::is_regular_file(produced, error)) {
    made.problem = FormatPair("%s没有生成 %s", "%s did not make %s", program, file);
  } else if (!StartsLikePk(produced)) {
    // The two languages name program and file in opposite order, so each text is formatted by
    // itself instead of sharing one argument list through FormatPair.
    made.problem = TMessage(Format("%s生成的 %s 不是PK文件", program, file), Format("%s made by %s is no PK file", file, program));
  } else {
    made.made = true;
    made.pkFile = produced;
  }
  if (!made.made && quiet_) made.details = Tail();
  return made;
}

// The last non-empty lines of the quiet log, each cut to a sensible length.
std::string TPkMaker::Tail() const {
  std::ifstream file(scratch_ + "/make.log");
  std::deque<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (line.empty()) continue;
    if (line.size() > 200) line.resize(200);
    lines.push_back(line);
    // Keeps a sliding window: after eight non-empty lines the first two are gone, and a long log
    // never sits in memory whole.
    if (lines.size() > TailLines) lines.pop_front();
  }
  std::string tail;
  for (const std::string& line : lines) tail += "    " + line + "\n";
  return tail;
}

bool InstallPkFile(const std::string& source, const std::string& target, TMessage& problem) {
  const fs::path targetPath(target);
  std::error_code error;
  // Directories that already exist are no error, so further fonts can go into the same one.
  fs::create_directories(targetPath.parent_path(), error);
  if (error) {
    problem = FormatPair("无法建立目录 %s (%s)", "Cannot create the directory %s (%s)",
                         targetPath.parent_path().c_str(), error.message().c_str());
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(source, MaxMadePkFileBytes, bytes) != TWholeFileRead::Read) {
    problem = FormatPair("无法读出 %s", "Cannot read %s", source.c_str());
    return false;
  }
  // Through a temporary created exclusively under a random name and renamed
  // into place: nothing planted in the tree (a file or a symbolic link at a
  // name makepk would use) is written through, and a link at the font's own
  // name is replaced, not followed.
  std::string reason;
  if (!ReplaceFileContents(target, std::string(bytes.begin(), bytes.end()), &reason)) {
    problem = FormatPair("无法写入 %s (%s)", "Cannot write %s (%s)", target.c_str(), reason.c_str());
    return false;
  }
  // The result is ignored because the target is already in place; a source left behind goes with
  // the scratch tree.
  fs::remove(source, error);
  return true;
}

}  // namespace zerevuviv
