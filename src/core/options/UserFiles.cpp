/*
 * Derives per-user directories from environment variables, names the files in them and chooses
 * where a save goes. An unknown directory travels as an empty string, which makes SavePathFor fall
 * back to the program's file. Asking for a path changes nothing on disk; directories are made once
 * SavePathFor settles on the user's file.
 */
#include "options/UserFiles.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "options/ViewerOptions.h"

namespace zerevuviv {

namespace {

constexpr const char* ProgramFolder = "/zerevuviv";

// An absolute directory from the variable, else HOME + `fallback`.
std::string XdgDir(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return std::string(value) + ProgramFolder;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + fallback + ProgramFolder;
  return std::string();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool Writable(const std::string& file) {
  if (Exists(file)) return access(file.c_str(), W_OK) == 0;
  const std::string dir = ProgramDirOf(file);
  return access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string UserConfigDir() { return XdgDir("XDG_CONFIG_HOME", "/.config"); }

std::string UserStateDir() { return XdgDir("XDG_STATE_HOME", "/.local/state"); }

std::string UserOptionsFilePath() {
  const std::string dir = UserConfigDir();
  return dir.empty() ? dir : dir + "/zerevuviv.INI";
}

std::string UserAssignmentFilePath() {
  const std::string dir = UserConfigDir();
  return dir.empty() ? dir : dir + "/zerevuviv.FNT";
}

bool MakeUserDir(const std::string& dir) {
  if (dir.empty()) return false;
  // For "/a/b/c" this makes "/a", "/a/b" and, when no slash is left, the whole path. Searching
  // from index 1 keeps a leading slash from yielding an empty first part.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // mkdir also reports EEXIST when a plain file has that name, so the final path is examined
  // itself.
  struct stat status {};
  return stat(dir.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string SavePathFor(const std::string& programFile, const std::string& userFile) {
  if (userFile.empty()) return programFile;
  if (!Exists(userFile) && Writable(programFile)) return programFile;
  // ProgramDirOf keeps the trailing slash, which is cut off here. The user's path is returned
  // whether or not the directory could be made.
  MakeUserDir(ProgramDirOf(userFile).substr(0, ProgramDirOf(userFile).size() - 1));
  return userFile;
}

}  // namespace zerevuviv
