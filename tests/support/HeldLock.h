// The lock of a directory held by another process, as another user's
// program that saves a file there would hold it.
#pragma once

#include <sys/types.h>

#include <string>

namespace zerevuviv::test {

class THeldDirectoryLock {
 public:
  // A child process takes flock(LOCK_EX) on `directory` and keeps it until
  // this object goes.
  explicit THeldDirectoryLock(const std::string& directory);
  ~THeldDirectoryLock();
  THeldDirectoryLock(const THeldDirectoryLock&) = delete;
  THeldDirectoryLock& operator=(const THeldDirectoryLock&) = delete;

  // Whether the child has the lock.
  bool Held() const { return held_; }

 private:
  pid_t child_ = -1;
  int release_ = -1;  // closed to let the child go
  bool held_ = false;
};

}  // namespace zerevuviv::test
