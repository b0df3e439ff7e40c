#include "options/ViewerOptions.h"

#include "options/NumberParsing.h"

namespace zerevuviv {

// TeX's units: 72.27 pt to the inch, 1157 dd = 1238 pt, 65536 sp to the point.
const TLengthUnit LengthUnits[LengthUnitCount] = {
    {"px", 1.0},
    {"pt", 1.0 / 72.27},
    {"pc", 12.0 / 72.27},
    {"in", 1.0},
    {"bp", 1.0 / 72.0},
    {"cm", 1.0 / 2.54},
    {"mm", 1.0 / 25.4},
    {"dd", 1238.0 / (1157.0 * 72.27)},
    {"cc", 12.0 * 1238.0 / (1157.0 * 72.27)},
    {"sp", 1.0 / (65536.0 * 72.27)},
};

namespace {

// Position just after the last "/", "\\" or ":", 0 when there is none.
std::size_t DirectoryEnd(const std::string& path) {
  const std::size_t last = path.find_last_of("/\\:");
  return last == std::string::npos ? 0 : last + 1;
}

// `text` without its last `count` characters (empty when it is shorter).
std::string WithoutLast(const std::string& text, std::size_t count) {
  return text.substr(0, text.size() > count ? text.size() - count : 0);
}

}  // namespace

std::string FileNameOf(const std::string& path) { return path.substr(DirectoryEnd(path)); }

std::string ProgramDirOf(const std::string& programPath) {
  return programPath.substr(0, DirectoryEnd(programPath));
}

std::string OptionsFilePathOf(const std::string& programPath) {
  return WithoutLast(programPath, 3) + "INI";
}

std::string OptionsVariableOf(const std::string& programPath) {
  std::string name = WithoutLast(FileNameOf(programPath), 4) + "OPTS";
  for (char& c : name) c = ToUpperAscii(c);
  return name;
}

std::string DocumentDirOf(const std::string& documentName) {
  const std::size_t last = documentName.find_last_of("/\\:");
  if (last == std::string::npos) return std::string();
  // A drive colon or a leading separator is part of the directory itself.
  const bool keepLast = documentName[last] == ':' || last == 0;
  std::string dir = documentName.substr(0, keepLast ? last + 1 : last);
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  return dir;
}

}  // namespace zerevuviv
