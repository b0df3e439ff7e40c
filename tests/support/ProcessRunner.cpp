/*
 * Starts child processes for tests and turns their end into a plain exit code. RunProcess sends
 * output to temporary files and reads them once the child has ended, so a program that prints a
 * lot cannot block on a full pipe. RunAsOrdinaryUser runs a function of the test in a forked child
 * instead.
 */
#include "support/ProcessRunner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zerevuviv::test {

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TExecArrays::TExecArrays(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
    : argv_(argv), env_(environment) {
  // The name keeps its "=", so "PATH=x" yields "PATH=" and does not match an entry for "PATHS".
  auto named = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : environment) replaced = replaced || named(mine) == named(entry);
    if (!replaced) env_.push_back(entry);
  }
  // Pointers are taken only once env_ is complete, since a growing vector could move its strings.
  // The null pointers that exec needs at the end come last.
  for (std::string& a : argv_) args_.push_back(a.data());
  for (std::string& e : env_) envp_.push_back(e.data());
  args_.push_back(nullptr);
  envp_.push_back(nullptr);
}

int RunAsOrdinaryUser(const std::function<int()>& work) {
  constexpr uid_t Nobody = 65534;
  constexpr int GaveUpNothing = 99;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(GaveUpNothing);
    // _exit skips the exit handlers and stream buffers copied from the parent.
    _exit(work());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == GaveUpNothing ? -1 : WEXITSTATUS(status);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::string& workingDir) {
  ProcessResult result;
  if (argv.empty()) return result;
  char outPath[] = "/tmp/zerevuviv-out-XXXXXX";
  char errPath[] = "/tmp/zerevuviv-err-XXXXXX";
  const int outFd = mkstemp(outPath);
  const int errFd = mkstemp(errPath);
  if (outFd < 0 || errFd < 0) return result;
  TExecArrays exec(argv, environment);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, 1);
    dup2(errFd, 2);
    const int nullFd = ::open("/dev/null", 0);
    if (nullFd >= 0) dup2(nullFd, 0);
    // The child reports a failed chdir as 126 and a failed exec as 127, which the caller sees in
    // exitCode.
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
    execvpe(exec.Argv()[0], exec.Argv(), exec.Envp());
    _exit(127);
  }
  // A signal (a handler for another child's end) must not make us read the
  // output of a program still running.
  int status = 0;
  pid_t waited = -1;
  if (pid > 0)
    do waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
  close(outFd);
  close(errFd);
  result.out = ReadWhole(outPath);
  result.err = ReadWhole(errPath);
  std::remove(outPath);
  std::remove(errPath);
  if (waited == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

bool HaveProgram(const std::string& program) {
  // The name is passed as $0, not pasted into the script, so the shell does not interpret its
  // characters.
  return RunProcess({"sh", "-c", "command -v \"$0\" >/dev/null", program}).exitCode == 0;
}

std::string BinDir() {
#ifdef ZEREVUVIV_BIN_DIR
  return ZEREVUVIV_BIN_DIR;
#else
  return "bin";
#endif
}

}  // namespace zerevuviv::test
