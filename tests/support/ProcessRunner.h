// Runs a program for a test and captures what it printed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zerevuviv::test {

struct ProcessResult {
  int exitCode = -1;  // -1 when it could not be run or died from a signal
  std::string out;
  std::string err;
};

// argv[0] is looked up on PATH. `environment` entries "NAME=value" are added
// to (or replace in) the current environment; `workingDir` empty keeps ours.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                         const std::string& workingDir = std::string());

// The arrays exec takes for `argv` and for our environment with the entries
// "NAME=value" of `environment` added or replacing ours; made before a fork,
// as the child of a program with threads may not allocate.
class TExecArrays {
 public:
  TExecArrays(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
  TExecArrays(const TExecArrays&) = delete;  // the arrays point into the strings
  TExecArrays& operator=(const TExecArrays&) = delete;
  char** Argv() { return args_.data(); }
  char** Envp() { return envp_.data(); }

 private:
  std::vector<std::string> argv_, env_;
  std::vector<char*> args_, envp_;
};

// Runs `work` in a child process, as the user nobody when the tests run as
// root (whom permissions do not stop), and returns its result (0 .. 255);
// -1 when the child could not be started, give up its rights or ended by a
// signal.
int RunAsOrdinaryUser(const std::function<int()>& work);

// True when `program` is found on PATH.
bool HaveProgram(const std::string& program);

// The directory of the built programs.
std::string BinDir();

}  // namespace zerevuviv::test
