// Running one helper program to its end: no shell, its own working
// directory, environment and output file, in a process group of its own so
// that a timeout or an interruption of makepk stops it with everything it
// started.
#pragma once

#include <string>
#include <vector>

namespace zerevuviv {

struct TChildRun {
  std::vector<std::string> argv;         // argv[0] is the program's path
  std::vector<std::string> environment;  // "NAME=value" entries, the whole environment
  std::string workingDir;
  int outputFd = -1;                     // receives stdout and stderr; -1 keeps makepk's stderr
  int errorFd = -1;                      // receives stderr instead, when not -1
  int timeoutSeconds = 600;
};

enum class TChildOutcome { Exited, StartFailed, TimedOut, Interrupted, Killed };

struct TChildResult {
  TChildOutcome outcome = TChildOutcome::StartFailed;
  int exitStatus = -1;  // when Exited
  int error = 0;        // errno when StartFailed
};

TChildResult RunChild(const TChildRun& run);

// SIGINT, SIGTERM and SIGHUP then stop the running child and make
// InterruptRequested true, so that makepk can clean up and leave.
void InstallInterruptHandlers();
bool InterruptRequested();

// The executable file `name` in the directories of PATH, or empty.
std::string FindOnPath(const std::string& name);

// The current environment without the variables named in `dropped`.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& dropped);

}  // namespace zerevuviv
