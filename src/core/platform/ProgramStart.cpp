/*
 * Starts a child with posix_spawn and later polls it with waitpid, mapping start errors to small
 * result codes.
 */
#include "platform/ProgramStart.h"

#include <cerrno>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace zerevuviv {

namespace {

int StartFailureCode(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return 2;
    case EACCES: case EPERM: return 5;
    case ENOMEM: return 8;
    case ENOEXEC: return 11;
    default: return 31;
  }
}

}  // namespace

int SpawnProgram(const std::vector<std::string>& argv, pid_t& pid) {
  if (argv.empty()) return 2;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The argument array must end in null; its pointers borrow from argv, which outlives the call.
  args.push_back(nullptr);
  const int error = posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
  return error != 0 ? StartFailureCode(error) : ProgramStarted;
}

bool ProgramHasEnded(pid_t pid, int& exitCode) {
  int status = 0;
  pid_t done;
  do done = waitpid(pid, &status, WNOHANG);
  while (done < 0 && errno == EINTR);
  if (done == 0) return false;
  // A failed waitpid, as for a child already reaped, also counts as ended with -1, so polling
  // stops.
  exitCode = done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

}  // namespace zerevuviv
