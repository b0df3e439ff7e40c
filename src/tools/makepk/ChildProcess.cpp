#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zerevuviv {

namespace {

volatile std::sig_atomic_t interruptSignal = 0;

void NoteInterrupt(int signal) { interruptSignal = signal; }

std::vector<char*> CStrings(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// In the forked child: only async-signal-safe calls. An errno that prevents
// the start reaches the parent through `reportFd` (closed by a successful exec).
[[noreturn]] void StartInChild(const TChildRun& run, char* const* args, char* const* env, int reportFd) {
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int input = open("/dev/null", O_RDONLY);
  if (input >= 0) dup2(input, 0);
  const int output = run.outputFd >= 0 ? run.outputFd : 2;
  const int errors = run.errorFd >= 0 ? run.errorFd : output;
  if (chdir(run.workingDir.c_str()) == 0 && dup2(output, 1) >= 0 && dup2(errors, 2) >= 0)
    execve(args[0], args, env);
  const int error = errno;
  ssize_t written = write(reportFd, &error, sizeof error);
  (void)written;
  _exit(127);
}

// The errno the child reported, or 0 when its exec succeeded.
int StartError(int reportFd) {
  int error = 0;
  ssize_t got;
  do {
    got = read(reportFd, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

bool Reaped(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }

// TERM to the whole group, KILL to whatever is left after a short grace.
void StopGroup(pid_t pid, int& status) {
  kill(-pid, SIGTERM);
  const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  bool reaped = false;
  while (!(reaped = Reaped(pid, status)) && std::chrono::steady_clock::now() < grace)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(-pid, SIGKILL);
  if (!reaped) waitpid(pid, &status, 0);
}

}  // namespace

TChildResult RunChild(const TChildRun& run) {
  TChildResult result;
  if (run.argv.empty()) {
    result.error = ENOENT;
    return result;
  }
  std::vector<char*> args = CStrings(run.argv);
  std::vector<char*> env = CStrings(run.environment);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    result.error = errno;
    return result;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    result.error = errno;
    close(report[0]);
    close(report[1]);
    return result;
  }
  if (pid == 0) StartInChild(run, args.data(), env.data(), report[1]);
  setpgid(pid, pid);  // also here, so that a stop before the child ran reaches it
  close(report[1]);
  const int startError = StartError(report[0]);
  close(report[0]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
  int status = 0;
  // Until the child ends, the deadline passes or makepk is asked to stop.
  while (!Reaped(pid, status)) {
    if (interruptSignal != 0 || std::chrono::steady_clock::now() >= deadline) {
      StopGroup(pid, status);
      result.outcome = interruptSignal != 0 ? TChildOutcome::Interrupted : TChildOutcome::TimedOut;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (startError != 0) {
    result.error = startError;
  } else if (WIFEXITED(status)) {
    result.outcome = TChildOutcome::Exited;
    result.exitStatus = WEXITSTATUS(status);
  } else {
    result.outcome = TChildOutcome::Killed;
  }
  return result;
}

void InstallInterruptHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = NoteInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool InterruptRequested() { return interruptSignal != 0; }

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string directories = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= directories.size()) {
    std::size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    // An empty or relative entry would depend on the working directory; no
    // generator is taken from there.
    if (end > start && directories[start] == '/') {
      const std::string candidate = directories.substr(start, end - start) + "/" + name;
      struct stat info;
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& dropped) {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool drop = false;
    for (const std::string& d : dropped) drop = drop || name == d;
    if (!drop) kept.push_back(text);
  }
  return kept;
}

}  // namespace zerevuviv
