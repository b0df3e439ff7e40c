/*
 * Forks a child that takes an exclusive flock on the directory and reports the outcome as one byte
 * through a pipe. The constructor blocks on that byte, so Held() is settled once it returns. A
 * second pipe carries no data: its closing by the destructor lets the child exit.
 */
#include "support/HeldLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zerevuviv::test {

THeldDirectoryLock::THeldDirectoryLock(const std::string& directory) {
  int ready[2], release[2];
  if (::pipe(ready) != 0) return;
  if (::pipe(release) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  child_ = ::fork();
  if (child_ == 0) {
    // Only calls that are safe between fork and exit in a program with threads.
    ::close(ready[0]);
    ::close(release[1]);
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const char held = descriptor >= 0 && ::flock(descriptor, LOCK_EX) == 0 ? '1' : '0';
    if (::write(ready[1], &held, 1) != 1) ::_exit(1);
    char ignored;
    // Ends at end of file, which needs the child's own write end closed too.
    while (::read(release[0], &ignored, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  char held = '0';
  if (child_ > 0 && ::read(ready[0], &held, 1) == 1) held_ = held == '1';
  ::close(ready[0]);
}

THeldDirectoryLock::~THeldDirectoryLock() {
  // Must precede waitpid, or both processes would wait for each other.
  if (release_ >= 0) ::close(release_);
  if (child_ > 0) ::waitpid(child_, nullptr, 0);
}

}  // namespace zerevuviv::test
