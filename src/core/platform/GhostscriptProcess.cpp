/*
 * Runs Ghostscript as a child in a process group of its own, with one pipe to its standard input
 * and one from its standard output. Start forks and keeps the parent's pipe ends, Send writes to
 * the child, ReadLine cuts the output into lines until a deadline, and Stop kills the group and
 * reaps the child. FindGhostscript and GhostscriptEnvironment yield a program path and an
 * environment in the form Start takes.
 */
#include "platform/GhostscriptProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zerevuviv {

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void RunChild(char* const* argv, char* const* envp, int input, int output, int discard, const TProcessBounds& bounds) {
  ::setpgid(0, 0);
  ::dup2(input, STDIN_FILENO);
  ::dup2(output, STDOUT_FILENO);
  ::dup2(discard, STDERR_FILENO);
  // Soft and hard limits are equal, so an unprivileged child cannot raise them again; they stay in
  // force across execve.
  const rlimit space{rlim_t(bounds.addressSpaceBytes), rlim_t(bounds.addressSpaceBytes)};
  const rlimit files{rlim_t(bounds.fileBytes), rlim_t(bounds.fileBytes)};
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_AS, &space);
  ::setrlimit(RLIMIT_FSIZE, &files);
  ::setrlimit(RLIMIT_CORE, &noCore);
  // A file too large ends the write with an error, not the process.
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_DFL);
  const long maxFd = ::sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (maxFd > 0 && maxFd < 65536 ? int(maxFd) : 1024); ++fd) ::close(fd);
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

}  // namespace

bool TGhostscriptProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                const TProcessBounds& bounds, std::string& error) {
  Stop();
  if (argv.empty() || argv[0].empty()) {
    error = "no Ghostscript program";
    return false;
  }
  // Both pointer arrays are built before the fork, since allocating in the child is not
  // async-signal-safe. They borrow the caller's strings.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int in[2], out[2];
  // Close-on-exec keeps these ends out of other programs; dup2 clears the flag on the child's
  // copies.
  if (::pipe2(in, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (::pipe2(out, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    ::close(in[0]), ::close(in[1]);
    return false;
  }
  const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid == 0) RunChild(args.data(), envp.data(), in[0], out[1], discard < 0 ? out[1] : discard, bounds);
  // Saved before the closes can overwrite it. The parent must give up its copy of out[1], or
  // ReadLine would never see the end of the output. A failed execve is not reported here: the
  // child exits with 127 and its output ends.
  const int forkError = errno;
  ::close(in[0]);
  ::close(out[1]);
  if (discard >= 0) ::close(discard);
  if (pid < 0) {
    ::close(in[1]), ::close(out[0]);
    error = std::strerror(forkError);
    return false;
  }
  ::setpgid(pid, pid);  // also here: the group exists before a Stop can kill it
  pid_ = pid;
  input_ = in[1];
  output_ = out[0];
  pending_.clear();
  return true;
}

// A pipe whose reader has gone raises SIGPIPE, which would end the program:
// it is blocked on this thread while writing and a pending one is taken.
bool TGhostscriptProcess::Send(const std::string& text) {
  if (input_ < 0) return false;
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  std::size_t done = 0;
  bool broken = false;
  while (done < text.size()) {
    const ssize_t n = ::write(input_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      broken = true;
      break;
    }
    done += std::size_t(n);
  }
  // A failed write may have left SIGPIPE pending, and unblocking would deliver it. The zero
  // timeout takes it if it is there and does not wait otherwise.
  if (broken) {
    const timespec none{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return !broken;
}

TGhostscriptProcess::TLine TGhostscriptProcess::ReadLine(std::string& line,
                                                         std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return TLine::Read;
    }
    if (output_ < 0) return TLine::Ended;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return TLine::Timeout;
    pollfd fd{output_, POLLIN, 0};
    // Each wait lasts at most a second, which also keeps the count within an int; the loop then
    // checks the deadline again.
    const int ready = ::poll(&fd, 1, int(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file and read errors both close the pipe. The next pass finds no complete line and
    // returns Ended.
    if (n <= 0) {
      CloseFd(output_);
      continue;
    }
    pending_.append(buffer, std::size_t(n));
  }
}

void TGhostscriptProcess::Stop() {
  CloseFd(input_);
  CloseFd(output_);
  pending_.clear();
  // A negative argument to kill names a process group, so pid_ must be positive: 0 would signal
  // the caller's own group.
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

std::vector<std::string> GhostscriptEnvironment(const std::string& tempDir) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    // Dropped here so that the temporary directory variables appended below occur only once.
    if (name == "GS_OPTIONS" || name == "GS_DEVICE" || name == "TMPDIR" || name == "TEMP" || name == "TMP") continue;
    environment.push_back(entry);
  }
  for (const char* name : {"TMPDIR=", "TEMP=", "TMP="}) environment.push_back(name + tempDir);
  return environment;
}

std::string FindGhostscript() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // For "/usr/bin:/bin" the entries start at 0 and 9; start then becomes 14, past the length of
  // 13, and the loop ends.
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    // Only absolute directories: never a gs that lies in the document's directory.
    const std::string dir = dirs.substr(start, end - start);
    const std::string candidate = dir + "/gs";
    if (!dir.empty() && dir[0] == '/' && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

}  // namespace zerevuviv
