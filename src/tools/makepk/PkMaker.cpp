#include "PkMaker.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "ChildProcess.h"

namespace zerevuviv {

namespace fs = std::filesystem;

namespace {

constexpr unsigned char PkPre = 247, PkId = 89;
constexpr int TailLines = 6;

// mktexpk's helper scripts expand the destination directory inside an eval,
// so the scratch tree must lie under a path of plain characters.
bool IsPlainPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::string ScratchRoot() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && IsPlainPath(tmp) && fs::is_directory(tmp)) return tmp;
  return "/tmp";
}

bool StartsLikePk(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char head[2] = {0, 0};
  return file.read(head, 2) && static_cast<unsigned char>(head[0]) == PkPre &&
         static_cast<unsigned char>(head[1]) == PkId;
}

std::vector<std::string> MktexpkArguments(const std::string& mktexpk, const std::string& name, int dpi,
                                          const TMetafontMode& mode, const std::string& destination) {
  return {mktexpk,
          "--mfmode", mode.name,
          "--bdpi", std::to_string(mode.base),
          "--mag", MetafontMagnification(dpi, mode.base),
          "--dpi", std::to_string(dpi),
          "--destdir", destination,
          name};
}

TMessage OutcomeProblem(const TChildResult& result, int timeoutSeconds) {
  switch (result.outcome) {
    case TChildOutcome::StartFailed:
      return FormatPair("mktexpk无法启动 (%s)", "mktexpk could not be started (%s)", std::strerror(result.error));
    case TChildOutcome::TimedOut:
      return FormatPair("mktexpk在%d秒内没有完成, 已停止", "mktexpk did not finish within %d seconds; stopped",
                        timeoutSeconds);
    case TChildOutcome::Interrupted:
      return TMessage("被中断", "interrupted");
    case TChildOutcome::Killed:
      return TMessage("mktexpk被信号终止", "mktexpk was ended by a signal");
    case TChildOutcome::Exited:
      break;
  }
  return FormatPair("mktexpk失败 (退出码 %d)", "mktexpk failed (exit status %d)", result.exitStatus);
}

}  // namespace

TPkMaker::TPkMaker(std::string mktexpk, bool quiet, int timeoutSeconds)
    : mktexpk_(std::move(mktexpk)), quiet_(quiet), timeoutSeconds_(timeoutSeconds) {}

TPkMaker::~TPkMaker() {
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

TMadeFont TPkMaker::Make(const std::string& name, int dpi, const TMetafontMode& mode) {
  TMadeFont made;
  const std::string destination = scratch_ + "/dest";
  std::error_code error;
  fs::remove_all(destination, error);
  fs::create_directory(destination, error);
  const std::string log = scratch_ + "/mktexpk.log";

  TChildRun run;
  run.argv = MktexpkArguments(mktexpk_, name, dpi, mode, destination);
  run.environment = EnvironmentWithout({"TEXMFVAR", "VARTEXFONTS", "TMPDIR", "KPSE_DOT", "ps_to_pk"});
  // Fonts of TeX Live's map files (Type 1) are rendered by ps2pk with the
  // map line's encoding, slant and extension; Debian's default, gsftopk,
  // lacks its PostScript driver.
  run.environment.push_back("ps_to_pk=ps2pk");
  run.environment.push_back("TEXMFVAR=" + scratch_ + "/texmf-var");
  run.environment.push_back("VARTEXFONTS=" + scratch_ + "/texmf-var/fonts");
  run.environment.push_back("TMPDIR=" + scratch_ + "/tmp");
  run.environment.push_back("KPSE_DOT=" + scratch_);
  run.workingDir = scratch_;
  run.timeoutSeconds = timeoutSeconds_;
  if (quiet_) run.outputFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

  const TChildResult result = RunChild(run);
  if (run.outputFd >= 0) close(run.outputFd);

  const std::string produced = destination + "/" + name + "." + std::to_string(dpi) + "pk";
  if (result.outcome != TChildOutcome::Exited || result.exitStatus != 0) {
    made.problem = OutcomeProblem(result, timeoutSeconds_);
  } else if (!fs::is_regular_file(produced, error)) {
    made.problem = FormatPair("mktexpk没有生成 %s", "mktexpk did not make %s", fs::path(produced).filename().c_str());
  } else if (!StartsLikePk(produced)) {
    made.problem = FormatPair("mktexpk生成的 %s 不是PK文件", "%s made by mktexpk is no PK file",
                              fs::path(produced).filename().c_str());
  } else {
    made.made = true;
    made.pkFile = produced;
  }
  if (!made.made && quiet_) made.details = Tail();
  return made;
}

// The last non-empty lines of the quiet log, each cut to a sensible length.
std::string TPkMaker::Tail() const {
  std::ifstream file(scratch_ + "/mktexpk.log");
  std::deque<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (line.empty()) continue;
    if (line.size() > 200) line.resize(200);
    lines.push_back(line);
    if (lines.size() > TailLines) lines.pop_front();
  }
  std::string tail;
  for (const std::string& line : lines) tail += "    " + line + "\n";
  return tail;
}

bool InstallPkFile(const std::string& source, const std::string& target, TMessage& problem) {
  const fs::path targetPath(target);
  std::error_code error;
  fs::create_directories(targetPath.parent_path(), error);
  if (error) {
    problem = FormatPair("无法建立目录 %s (%s)", "Cannot create the directory %s (%s)",
                         targetPath.parent_path().c_str(), error.message().c_str());
    return false;
  }
  const std::string temporary = target + ".part" + std::to_string(getpid());
  if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error)) {
    problem = FormatPair("无法写入 %s (%s)", "Cannot write %s (%s)", temporary.c_str(), error.message().c_str());
    fs::remove(temporary, error);
    return false;
  }
  fs::rename(temporary, target, error);
  if (error) {
    problem = FormatPair("无法写入 %s (%s)", "Cannot write %s (%s)", target.c_str(), error.message().c_str());
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  fs::remove(source, error);
  return true;
}

}  // namespace zerevuviv
