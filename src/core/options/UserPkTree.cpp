#include "options/UserPkTree.h"

#include <cstdlib>

#include <unistd.h>

namespace zerevuviv {

namespace {

// The PK tree can take new fonts: it is writable, or it does not exist yet
// and its parent is.
bool CanWriteTree(const std::string& tree, const std::string& parent) {
  if (access(tree.c_str(), F_OK) == 0) return access(tree.c_str(), W_OK | X_OK) == 0;
  return access(parent.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string UserCacheDir() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return cache;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.cache";
  return std::string();
}

std::string PkTemplateForUser(const std::string& pkTemplate, const std::string& programDir) {
  if (pkTemplate != programDir + "PIXEL/DPI$d") return pkTemplate;
  if (CanWriteTree(programDir + "PIXEL", programDir.empty() ? "." : programDir)) return pkTemplate;
  const std::string cache = UserCacheDir();
  if (cache.empty()) return pkTemplate;
  return cache + "/zerevuviv/PIXEL/DPI$d";
}

}  // namespace zerevuviv
