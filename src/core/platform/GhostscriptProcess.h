// Ghostscript as a separate process that stays running: started without a
// shell, in a process group of its own, with bounds on its address space,
// the size of the files it may write and no core file; PostScript goes to
// its standard input, its standard output comes back line by line with a
// deadline, its standard error is discarded.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zerevuviv {

struct TProcessBounds {
  std::size_t addressSpaceBytes = std::size_t(2) << 30;
  std::size_t fileBytes = std::size_t(1) << 30;  // the largest page image
};

class TGhostscriptProcess {
 public:
  TGhostscriptProcess() = default;
  ~TGhostscriptProcess() { Stop(); }
  TGhostscriptProcess(const TGhostscriptProcess&) = delete;
  TGhostscriptProcess& operator=(const TGhostscriptProcess&) = delete;

  // argv[0] is the program's path; `environment` ("NAME=value") is the
  // whole environment. false (with `error`) when it cannot start.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const TProcessBounds& bounds, std::string& error);
  bool Running() const { return pid_ > 0; }
  // Writes all of `text`; false when the process has gone.
  bool Send(const std::string& text);
  // The next line of its output without the line break, waiting until
  // `deadline`. Timeout, or Ended when the process closed its output.
  enum class TLine { Read, Timeout, Ended };
  TLine ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline);
  // Kills the process group and reaps it; nothing when none runs.
  void Stop();

 private:
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
  std::string pending_;  // output read beyond the last line
};

// Ghostscript's program: `gs` in an absolute directory of PATH; empty when
// there is none.
std::string FindGhostscript();

// The program's environment for Ghostscript: without the variables that
// change its options (GS_OPTIONS, GS_DEVICE), its temporary files in
// `tempDir` (Ghostscript lets -dSAFER code write there).
std::vector<std::string> GhostscriptEnvironment(const std::string& tempDir);

}  // namespace zerevuviv
