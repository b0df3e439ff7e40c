/*
 * Gives source files one absolute spelling, so that names can be compared as strings. A name is
 * joined to its base directory, resolved by the file system if possible, and otherwise cleaned as
 * text.
 */
#include "sync/SourcePaths.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace zerevuviv {

namespace {

std::string Cleaned(const std::string& absolute) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    const std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      // A ".." at the root is dropped: /a/../../b gives /b.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

}  // namespace

std::string AbsoluteSourcePath(const std::string& name, const std::string& baseDirectory) {
  const std::string joined = !name.empty() && name[0] == '/' ? name : baseDirectory + "/" + name;
  char real[PATH_MAX];
  // realpath follows symbolic links but fails when a component is missing; Cleaned then works on
  // the text alone. The base must be absolute, since Cleaned puts a / in front of whatever it
  // gets.
  if (realpath(joined.c_str(), real) != nullptr) return real;
  return Cleaned(joined);
}

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

std::string DocumentDirectory(const std::string& documentPath) {
  const std::string absolute = AbsoluteSourcePath(documentPath, WorkingDirectory());
  const std::size_t slash = absolute.find_last_of('/');
  // For /doc.dvi, cutting at the slash would leave an empty name instead of the root.
  return slash == 0 || slash == std::string::npos ? "/" : absolute.substr(0, slash);
}

}  // namespace zerevuviv
