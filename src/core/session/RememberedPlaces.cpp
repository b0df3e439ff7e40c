/*
 * Stores and looks up reading places in a small text file, keyed by resolved document path. Both
 * Find and Remember first turn the document name into a key, then go through Read, which parses
 * the file afresh, so no entries are held in memory between calls. Remember rebuilds the whole
 * text with the new place on top, and the order of lines thus doubles as the order of age.
 */
#include "session/RememberedPlaces.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "options/UserFiles.h"
#include "platform/FileAccess.h"
#include "platform/FileReplacement.h"

namespace zerevuviv {

namespace {

constexpr std::int64_t MaxFileBytes = 1 << 20;  // Limit lines of long paths fit many times over

// "page zoom x y path"; false for anything else.
bool ParseLine(const std::string& line, std::string& key, TRememberedPlace& place) {
  std::istringstream in(line);
  if (!(in >> place.pageIndex >> place.zoom >> place.scrollX >> place.scrollY)) return false;
  // Exactly one space is taken off here, so the rest of the line is the path with its own spaces:
  // "3 0.5 0 12 /a b.dvi" gives the key "/a b.dvi".
  if (in.get() != ' ') return false;
  std::getline(in, key);
  return !key.empty() && key[0] == '/' && place.pageIndex >= 0 && place.scrollX >= 0 && place.scrollY >= 0 &&
         std::isfinite(place.zoom) && place.zoom > 0 && place.zoom <= 1;
}

}  // namespace

std::string TRememberedPlaces::UserFileName() {
  const std::string dir = UserStateDir();
  return dir.empty() ? dir : dir + "/places";
}

std::string TRememberedPlaces::KeyOf(const std::string& document) {
  // Given a null buffer, realpath allocates the result, which must go back through free. It fails
  // for a file that does not exist, and the key is then empty.
  char* resolved = realpath(document.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string key(resolved);
  std::free(resolved);
  if (key.find('\n') != std::string::npos || key.find('\r') != std::string::npos) return std::string();
  return key;
}

std::vector<TRememberedPlaces::TEntry> TRememberedPlaces::Read() const {
  std::vector<TEntry> entries;
  std::vector<std::uint8_t> bytes;
  if (fileName_.empty() || ReadWholeFile(fileName_, MaxFileBytes, bytes) != TWholeFileRead::Read) return entries;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line) && entries.size() < Limit;) {
    TEntry entry;
    if (ParseLine(line, entry.key, entry.place)) entries.push_back(entry);
  }
  return entries;
}

std::optional<TRememberedPlace> TRememberedPlaces::Find(const std::string& document) const {
  const std::string key = KeyOf(document);
  if (key.empty()) return std::nullopt;
  for (const TEntry& entry : Read())
    if (entry.key == key) return entry.place;
  return std::nullopt;
}

bool TRememberedPlaces::Remember(const std::string& document, const TRememberedPlace& place) const {
  const std::string key = KeyOf(document);
  if (fileName_.empty() || key.empty()) return false;
  MakeUserDir(fileName_.substr(0, fileName_.rfind('/')));
  // Held until the return, so that reading the old entries and replacing the file form one step; a
  // line written by another viewer in between would otherwise be lost.
  const TFileUpdateLock lock(fileName_);
  if (!lock.Held()) return false;
  std::string text;
  char numbers[96];
  auto add = [&](const std::string& path, const TRememberedPlace& p) {
    // 17 significant digits bring a double back unchanged when the line is read again.
    std::snprintf(numbers, sizeof numbers, "%d %.17g %d %d ", p.pageIndex, p.zoom, p.scrollX, p.scrollY);
    text += numbers + path + "\n";
  };
  add(key, place);
  // The new line counts as the first. With 100 other entries in the file, 99 are kept and the
  // last, the oldest, drops out.
  std::size_t kept = 1;
  for (const TEntry& entry : Read()) {
    if (entry.key == key || kept == Limit) continue;
    add(entry.key, entry.place);
    ++kept;
  }
  return ReplaceFileContents(fileName_, text);
}

}  // namespace zerevuviv
