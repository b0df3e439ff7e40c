#include "support/ProcessRunner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zerevuviv::test {

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int RunAsOrdinaryUser(const std::function<int()>& work) {
  constexpr uid_t Nobody = 65534;
  constexpr int GaveUpNothing = 99;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(GaveUpNothing);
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
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, 1);
    dup2(errFd, 2);
    const int nullFd = ::open("/dev/null", 0);
    if (nullFd >= 0) dup2(nullFd, 0);
    for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  close(outFd);
  close(errFd);
  result.out = ReadWhole(outPath);
  result.err = ReadWhole(errPath);
  std::remove(outPath);
  std::remove(errPath);
  if (pid > 0 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

bool HaveProgram(const std::string& program) {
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
