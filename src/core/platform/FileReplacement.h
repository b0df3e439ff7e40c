// Writing files that other programs read, or that several runs update at
// once: a new file's contents appear whole or not at all, and a
// read-modify-write loses no other run's change.
#pragma once

#include <string>

namespace zerevuviv {

// Makes `bytes` the contents of `path`: written into a fresh temporary
// beside it (created exclusively under a random name, so no file or symbolic
// link planted there is written through), given the permissions of the file
// it replaces (or the usual ones for a new file: 0666 less the umask), synced,
// renamed over it, and the directory synced so that the new name survives a
// crash. On failure `path` is untouched, the temporary is gone and `reason`
// (when given) says why.
bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string* reason = nullptr);

// An exclusive lock that every read-modify-write of the file `path` holds
// from before its read to after its replacement. It is flock on the file's
// directory: the file itself is replaced, so a lock on it would not be the
// next reader's, and a lock file would be left beside it. A program holding
// it is waited for a few seconds (`waitMs`), tried again and again without
// blocking, so that a lock another user's program keeps for ever costs no
// hang; then the lock is not had and Busy() says why. One program must not
// hold two for one directory at once (the second would wait in vain). When
// the directory cannot be opened or locked nothing is held (Held() is
// false): the caller must then refuse its change, which could otherwise undo
// another program's, saying the file is locked when Busy().
class TFileUpdateLock {
 public:
  static constexpr int DefaultWaitMs = 3000;
  explicit TFileUpdateLock(const std::string& path, int waitMs = DefaultWaitMs);
  ~TFileUpdateLock();
  TFileUpdateLock(const TFileUpdateLock&) = delete;
  TFileUpdateLock& operator=(const TFileUpdateLock&) = delete;

  bool Held() const { return descriptor_ >= 0; }
  // Not held because another program held the lock all the time it was tried.
  bool Busy() const { return busy_; }

 private:
  int descriptor_ = -1;
  bool busy_ = false;
};

}  // namespace zerevuviv
