#include "platform/FileReplacement.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zerevuviv {

namespace {

bool WriteAll(int descriptor, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += std::size_t(written);
  }
  return true;
}

// The directory that holds `path`.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The permission bits of the regular file at `path`; -1 when there is none.
int PermissionsOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return int(info.st_mode & 07777);
}

// A fresh file beside `path` that nobody else has opened: O_EXCL refuses a
// file or a symbolic link already there. It is created with `mode`, less the
// umask (and as a directory's default ACL says) as the kernel applies them:
// the umask is never read through umask(), which would change it for a
// moment for every thread of the program. -1 with errno set on failure.
int CreateTemporary(const std::string& path, mode_t mode, std::string& temporary) {
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int Attempts = 100;
  constexpr int NameLength = 6;
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    temporary = path + ".";
    for (int i = 0; i < NameLength; ++i) temporary += Letters[letter(random)];
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  errno = EEXIST;
  return -1;
}

// Makes the rename itself survive a crash. The new file is in place and
// whole by then, so a failure here is no failed save: reporting one would
// tell the user the old file was kept when it is not.
void SyncDirectoryOf(const std::string& path) {
  const int descriptor = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string* reason) {
  // A file replaced gets its old permissions; until then the temporary is
  // the owner's alone, so that nobody opens it while it is readable by more
  // people than the old file was. A new file is made as any new file is.
  const int oldMode = PermissionsOf(path);
  std::string temporary;
  const int descriptor = CreateTemporary(path, oldMode >= 0 ? 0600 : 0666, temporary);
  if (descriptor < 0) {
    if (reason) *reason = std::strerror(errno);
    return false;
  }
  int error = 0;
  const bool keptMode = oldMode < 0 || ::fchmod(descriptor, mode_t(oldMode)) == 0;
  if (!keptMode || !WriteAll(descriptor, bytes) || ::fsync(descriptor) != 0) error = errno != 0 ? errno : EIO;
  if (::close(descriptor) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error == 0) {
    SyncDirectoryOf(path);
    return true;
  }
  ::unlink(temporary.c_str());
  if (reason) *reason = std::strerror(error);
  return false;
}

TFileUpdateLock::TFileUpdateLock(const std::string& path, int waitMs) {
  descriptor_ = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) return;
  constexpr auto Retry = std::chrono::milliseconds(10);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EINTR) continue;
    busy_ = errno == EWOULDBLOCK;
    if (!busy_ || std::chrono::steady_clock::now() >= giveUp) break;
    std::this_thread::sleep_for(Retry);
  }
  ::close(descriptor_);
  descriptor_ = -1;
}

TFileUpdateLock::~TFileUpdateLock() {
  if (descriptor_ >= 0) ::close(descriptor_);  // releases the lock
}

}  // namespace zerevuviv
