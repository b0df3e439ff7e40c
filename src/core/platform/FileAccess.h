// How the program finds and identifies files. Documents and fonts were named
// for a file system that ignores case, so a name that does not exist as given
// is looked up without regard to case in its directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zerevuviv {

// The path under which `path` exists: itself, or the single entry of its
// directory whose name matches the last component without regard to case.
// Empty when neither exists (or several entries match).
std::string ResolveFileName(const std::string& path);

// Opens for binary reading through ResolveFileName; `actualPath` receives the
// path really opened. nullptr when it cannot be opened or is no regular file
// (a FIFO, a device, a directory): that is known at once, without waiting.
std::FILE* OpenForReading(const std::string& path, std::string* actualPath = nullptr);

// Reads the whole file at `path` (through ResolveFileName) into `bytes`
// when it holds at most `limit` bytes: its size is looked at before a byte
// is read, so a huge (or sparse) file costs nothing. `size` receives the
// file's length when it could be examined.
enum class TWholeFileRead { Read, CannotOpen, TooLarge, Failed };
TWholeFileRead ReadWholeFile(const std::string& path, std::int64_t limit, std::vector<std::uint8_t>& bytes,
                             std::int64_t* size = nullptr);

// Length, DOS-style date and time, and the precise modification time and
// inode, so that a file rewritten twice within two seconds is still noticed.
struct TFileStamp {
  std::int64_t length = -1;
  std::uint16_t date = 0;  // DOS date: (year-1980)<<9 | month<<5 | day
  std::uint16_t time = 0;  // DOS time: hour<<11 | minute<<5 | second/2
  std::int64_t mtimeSeconds = 0;
  std::int64_t mtimeNanoseconds = 0;
  std::uint64_t inode = 0;

  bool operator==(const TFileStamp& other) const;
  bool operator!=(const TFileStamp& other) const { return !(*this == other); }
};

// false when the file cannot be examined.
bool ReadFileStamp(const std::string& path, TFileStamp& stamp);
// The stamp of the file open as `file`, whatever its name stands for now.
bool ReadOpenFileStamp(std::FILE* file, TFileStamp& stamp);

// Removes the file at `path` itself (no case-insensitive lookup: the caller
// names the file it opened). true when it is gone.
bool DeleteFile(const std::string& path);

// The running executable's path, and its directory with a trailing "/".
std::string ExecutablePath();
std::string ExecutableDir();

// The program path from which the derived names (options file, options
// variable, generator) are computed: zerevuviv.EXE in the executable's directory.
std::string IdentityProgramPath();

}  // namespace zerevuviv
