/*
 * Moves whole files between disk and memory. Writing goes to a temporary file in the target's
 * directory, which gets its permissions and all its bytes and is closed before a rename puts it in
 * place. Any failure on the way removes the temporary file and hands back the first error.
 */
#include "WholeFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace zerevuviv {

namespace {

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so one is supplied for the message.
    if (wrote == 0) errno = EIO;
    if (wrote <= 0) return false;
    done += std::size_t(wrote);
  }
  return true;
}

// mkstemp makes files private; an output file should look like any other.
void UsualPermissions(int fd) {
  // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

}  // namespace

bool ReadFileWhole(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFileWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& reason) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  UsualPermissions(fd);
  bool ok = WriteAll(fd, bytes);
  // Saved now, because close and remove may overwrite errno.
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    std::remove(temporary.c_str());
    reason = std::strerror(error != 0 ? error : EIO);
  }
  return ok;
}

}  // namespace zerevuviv
