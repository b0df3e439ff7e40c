/*
 * Finds files whose names may differ in case from what was asked, and opens, reads, stamps or
 * deletes files. OpenForReading and ReadFileStamp go through ResolveFileName, and ReadWholeFile
 * builds on OpenForReading, so these share one rule for matching names; DeleteFile takes its path
 * literally. Stamps taken by path or from an open file are filled by the same helper and can
 * therefore be compared with each other. The last functions locate the running program.
 */
#include "platform/FileAccess.h"

#include <strings.h>

#include <ctime>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zerevuviv {

namespace {

// Only directories are ruled out here, so a FIFO or device still passes; OpenForReading refuses
// those after opening.
bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The single entry of `dir` whose name equals `name` without regard to case.
std::string MatchInDirectory(const std::string& dir, const std::string& name) {
  DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!handle) return std::string();
  std::string match;
  int matches = 0;
  while (const dirent* entry = ::readdir(handle)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      match = entry->d_name;
      ++matches;
    }
  }
  ::closedir(handle);
  // Two candidates count as none: with "A.DVI" and "a.Dvi" present, a request for "a.dvi" gives an
  // empty result rather than an arbitrary pick.
  return matches == 1 ? match : std::string();
}

}  // namespace

std::string ResolveFileName(const std::string& path) {
  if (path.empty()) return std::string();
  // An exact spelling wins, even when other names in the directory differ from it only in case.
  if (Exists(path)) return path;
  const std::size_t slash = path.find_last_of('/');
  // The directory keeps its slash so that the matched name can simply be appended. Only the last
  // component is matched loosely; the directory part must be spelled exactly.
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return std::string();
  const std::string match = MatchInDirectory(dir, name);
  if (match.empty()) return std::string();
  const std::string resolved = dir + match;
  // The match may be a directory or a dangling link, so it is tested again.
  return Exists(resolved) ? resolved : std::string();
}

std::FILE* OpenForReading(const std::string& path, std::string* actualPath) {
  const std::string resolved = ResolveFileName(path);
  if (resolved.empty()) return nullptr;
  // O_NONBLOCK keeps a FIFO without a writer from stopping the program here;
  // what is not a regular file is then refused before a byte is read.
  const int descriptor = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return nullptr;
  struct stat info;
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return nullptr;
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  // On success the stream owns the descriptor and fclose closes both; on failure the descriptor is
  // still ours to close.
  std::FILE* file = ::fdopen(descriptor, "rb");
  if (file == nullptr) {
    ::close(descriptor);
    return nullptr;
  }
  if (actualPath) *actualPath = resolved;
  return file;
}

TWholeFileRead ReadWholeFile(const std::string& path, std::int64_t limit, std::vector<std::uint8_t>& bytes,
                             std::int64_t* size) {
  std::FILE* file = OpenForReading(path);
  if (!file) return TWholeFileRead::CannotOpen;
  struct stat info;
  // Failed stands unless a later step replaces it, which covers a failing fstat and running out of
  // memory.
  TWholeFileRead result = TWholeFileRead::Failed;
  if (::fstat(fileno(file), &info) == 0) {
    // The size is reported before the limit is tested, so a caller told TooLarge still learns how
    // large the file is.
    if (size) *size = info.st_size;
    if (info.st_size > limit) {
      result = TWholeFileRead::TooLarge;
    } else {
      try {
        bytes.resize(std::size_t(info.st_size));
        // A file that shrank meanwhile is what was there.
        const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
        bytes.resize(got);
        result = std::ferror(file) ? TWholeFileRead::Failed : TWholeFileRead::Read;
      } catch (const std::bad_alloc&) {
        bytes.clear();
      }
    }
  }
  std::fclose(file);
  return result;
}

// The inode tells apart a file replaced by another of equal length and times.
bool TFileStamp::operator==(const TFileStamp& other) const {
  return length == other.length && date == other.date && time == other.time &&
         mtimeSeconds == other.mtimeSeconds && mtimeNanoseconds == other.mtimeNanoseconds && inode == other.inode;
}

namespace {

void StampFromInfo(const struct stat& info, TFileStamp& stamp) {
  stamp.length = info.st_size;
  stamp.mtimeSeconds = info.st_mtim.tv_sec;
  stamp.mtimeNanoseconds = info.st_mtim.tv_nsec;
  stamp.inode = info.st_ino;
  std::tm local{};
  const std::time_t seconds = info.st_mtim.tv_sec;
  localtime_r(&seconds, &local);
  // Packed as years since 1980, month and day: 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 22639.
  // The mask keeps the year within seven bits.
  stamp.date = std::uint16_t(((local.tm_year - 80) & 0x7F) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  // Seconds are halved to fit five bits, so 13:45:30 and 13:45:31 both give 28079; the mtime
  // fields keep the full precision.
  stamp.time = std::uint16_t(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

}  // namespace

bool ReadFileStamp(const std::string& path, TFileStamp& stamp) {
  const std::string resolved = ResolveFileName(path);
  struct stat info;
  if (resolved.empty() || ::stat(resolved.c_str(), &info) != 0) return false;
  StampFromInfo(info, stamp);
  return true;
}

// Examining the open stream describes the file actually being read, even if its path has since
// come to name another.
bool ReadOpenFileStamp(std::FILE* file, TFileStamp& stamp) {
  struct stat info;
  if (file == nullptr || ::fstat(fileno(file), &info) != 0) return false;
  StampFromInfo(info, stamp);
  return true;
}

bool DeleteFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

std::string ExecutablePath() {
  char buffer[4096];
  // readlink adds no terminating NUL, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

std::string ExecutableDir() {
  const std::string path = ExecutablePath();
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// The file name is fixed whatever the executable is called. For a program in "/opt/z/",
// OptionsFilePathOf turns the result into "/opt/z/zerevuviv.INI".
std::string IdentityProgramPath() { return ExecutableDir() + "zerevuviv.EXE"; }

}  // namespace zerevuviv
