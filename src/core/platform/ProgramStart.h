// Starting another program without a shell and without waiting for it, with
// WinExec-style results: a code below 32 is a failure (2 file not found,
// 5 access denied, 8 out of memory, 11 not executable), 33 a start.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace zerevuviv {

constexpr int ProgramStarted = 33;

// argv[0] is the program's path. On a start, `pid` is the child's.
int SpawnProgram(const std::vector<std::string>& argv, pid_t& pid);

// Whether the child `pid` has ended (it is reaped then); `exitCode` gets its
// exit status, or -1 when it did not exit normally.
bool ProgramHasEnded(pid_t pid, int& exitCode);

}  // namespace zerevuviv
