/*
 * Sends boxes, their preset answers, titles and time-out notices to one error stream, and runs
 * programs to their end or a deadline. On a terminal SetTitle leaves its line without a line break
 * and records that in progressLineOpen_; MessageBox and the time-out notice call
 * FinishProgressLine first, so their text starts on a fresh line. StartProgram polls the child, so
 * the calling thread is held until it returns.
 */
#include "platform/HeadlessPlatform.h"

#include "platform/PrintableText.h"

#include "platform/ProgramStart.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zerevuviv {

THeadlessPlatform::THeadlessPlatform(std::FILE* errorStream)
    : err_(errorStream), onTerminal_(isatty(fileno(errorStream)) != 0) {}

bool THeadlessPlatform::ShowsProgress() const { return verbose_ || onTerminal_; }

// Clearing the flag makes a repeated call write nothing, so callers need not check it.
void THeadlessPlatform::FinishProgressLine() {
  if (progressLineOpen_) {
    std::fputc('\n', err_);
    progressLineOpen_ = false;
  }
}

TBoxAnswer THeadlessPlatform::MessageBox(const std::string& text, const std::string& caption, TBoxIcon,
                                         TBoxButtons buttons) {
  FinishProgressLine();
  // Messages carry names from documents: no terminal control gets through.
  const std::string shown = PrintableText(text, true);
  if (caption.empty())
    std::fprintf(err_, "%s\n", shown.c_str());
  else
    std::fprintf(err_, "%s: %s\n", PrintableText(caption).c_str(), shown.c_str());
  if (buttons == TBoxButtons::Ok) {
    std::fflush(err_);
    return TBoxAnswer::Ok;
  }
  std::fprintf(err_, "%s\n", answerYes_ ? "yes" : "no");
  std::fflush(err_);
  return answerYes_ ? TBoxAnswer::Yes : TBoxAnswer::No;
}

void THeadlessPlatform::SetTitle(const std::string& title) {
  title_ = title;
  // The title is stored before this test, so Title() returns it unaltered even when nothing is
  // shown.
  if (!ShowsProgress()) return;
  const std::string shown = PrintableText(title);
  // The escape sequence erases the rest of the line, so a short title leaves no tail of a longer
  // one.
  if (onTerminal_) {
    // One line that each new text overwrites.
    std::fprintf(err_, "\r\033[K%s", shown.c_str());
    progressLineOpen_ = true;
  } else {
    std::fprintf(err_, "%s\n", shown.c_str());
  }
  std::fflush(err_);
}

// Without a window nobody can confirm that the program has finished, so the
// start waits for it (bounded) before reporting success.
int THeadlessPlatform::StartProgram(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  const int started = SpawnProgram(argv, pid);
  if (started != ProgramStarted) return started;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(programTimeoutSeconds_);
  for (;;) {
    int status = 0;
    // WNOHANG gives 0 while the child runs, which lets the loop reach the deadline test.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // Other endings still count as started: exit status 1 or death by a signal returns
      // ProgramStarted.
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return 2;  // exec failed in the child
      return ProgramStarted;
    }
    if (done < 0 && errno != EINTR) return ProgramStarted;
    if (std::chrono::steady_clock::now() >= deadline) {
      FinishProgressLine();
      std::fprintf(err_, "\"%s\" did not finish within %d seconds; stopped.\n", argv[0].c_str(),
                   programTimeoutSeconds_);
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      return ProgramStarted;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace zerevuviv
