#include "options/OptionsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "messages/Message.h"
#include "options/NumberParsing.h"
#include "platform/FileAccess.h"

namespace zerevuviv {

namespace {

// The options the dialog writes itself; their old values are dropped.
bool IsRewrittenOption(const std::string& word) {
  if (word.size() < 2) return false;
  const char letter = ToUpperAscii(word[1]);
  return letter == 'R' || letter == '^' || letter == 'P' || letter == 'I';
}

// A NUL byte separates words as it separates tokens when the file is read.
bool IsWordSeparator(char c) { return IsBlank(c) || c == '\0'; }

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file the save replaces: the existing file matched without regard to
// case, followed through symbolic links so that a link stays a link.
std::string SaveTarget(const std::string& optionsFilePath) {
  const std::string existing = ResolveFileName(optionsFilePath);
  if (existing.empty()) return optionsFilePath;
  char real[PATH_MAX];
  return realpath(existing.c_str(), real) != nullptr ? std::string(real) : existing;
}

// Holds an exclusive lock on the directory of the options file, so that two
// programs saving at once write one after the other and neither loses the
// other's options.
class TSaveLock {
 public:
  explicit TSaveLock(const std::string& directory)
      : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~TSaveLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  TSaveLock(const TSaveLock&) = delete;
  TSaveLock& operator=(const TSaveLock&) = delete;

 private:
  int fd_;
};

// What the old options file holds. false when it exists but cannot be read
// or written (or is no regular file): replacing it then would lose what it
// holds or overrule its owner. `mode` receives its permissions; it stays 0
// when there is no old file.
bool ReadOldOptions(const std::string& path, std::string& text, mode_t& mode) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return errno == ENOENT;
  if (!S_ISREG(status.st_mode) || access(path.c_str(), R_OK | W_OK) != 0) return false;
  mode = status.st_mode & 07777;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// A new file of a name no other file has, beside `path`: created with
// O_EXCL and without following links, so nothing planted there is written
// through. Permissions as for any new file (the umask applies).
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temporary = Format("%s.%ld.%u.%ld", path.c_str(), long(getpid()), attempt, long(std::rand() % 1000000));
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes `text` into a new file beside `path` and renames it over `path`;
// `mode` (unless 0) becomes the new file's permissions. On any failure the
// new file is removed and `path` is untouched.
bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode) {
  std::string temporary;
  const int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) return false;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    unlink(temporary.c_str());
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fflush(file) == 0 && ok;
  if (mode != 0) ok = fchmod(fd, mode) == 0 && ok;
  ok = fsync(fd) == 0 && ok;  // the data is on the disk before the name moves
  ok = std::fclose(file) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace

std::string RewrittenOptionsText(const std::string& oldText, const TViewerOptions& options) {
  std::string text;
  std::size_t position = 0;
  while (position < oldText.size()) {
    while (position < oldText.size() && IsWordSeparator(oldText[position])) ++position;
    const std::size_t start = position;
    while (position < oldText.size() && !IsWordSeparator(oldText[position])) ++position;
    const std::string word = oldText.substr(start, position - start);
    if (!word.empty() && word[0] == '-' && !IsRewrittenOption(word)) text += word + "\n";
  }
  text += Format("-R%0.2lf\n", options.ResX);
  text += Format("-^%0.4lf\n", options.Gamma);
  text += "-P" + options.PkPathTemplate + "\n";
  text += "-I" + options.FontDir + "\n";
  return text;
}

std::string OptionsBackupPath(const std::string& optionsFilePath) {
  const std::size_t size = optionsFilePath.size();
  return optionsFilePath.substr(0, size > 3 ? size - 3 : 0) + "$$$";
}

int SaveOptionsFile(const TViewerOptions& options, const std::string& optionsFilePath) {
  if (optionsFilePath.empty()) return 1;
  const std::string target = SaveTarget(optionsFilePath);
  const TSaveLock lock(DirectoryOf(target));

  const std::string backup = OptionsBackupPath(target);
  unlink(backup.c_str());
  std::string oldText;
  mode_t mode = 0;
  if (!ReadOldOptions(target, oldText, mode)) return 1;
  // The backup is a second name of the old file: it holds the old options
  // until the new file has replaced them.
  const bool backedUp = link(target.c_str(), backup.c_str()) == 0;
  const bool saved = ReplaceFile(target, RewrittenOptionsText(oldText, options), mode);
  if (backedUp) unlink(backup.c_str());
  return saved ? 0 : 1;
}

}  // namespace zerevuviv
