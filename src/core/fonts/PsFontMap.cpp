/*
 * Turns lines of font map files into entries saying which font file, encoding, slant and extension
 * a TeX font needs. Each line is split into names, file names and quoted code words, then checked,
 * and a line that fails a check yields no entry at all. Callers can either load whole maps into a
 * table and look names up there, or scan a list of files for one name without keeping the rest.
 * Both ways share the same line parser and let a later valid line replace an earlier one. Slant
 * and extension stay text in the entry and become numbers only when asked for.
 */
#include "fonts/PsFontMap.h"

#include <charconv>
#include <fstream>

#include "platform/TexFontFinder.h"

namespace zerevuviv {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text must be longer than the ending, so a bare ".enc" does not count as an encoding file.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Digits with at most one point and an optional leading minus: what
// ps2pk's -S and -E read.
bool IsPlainNumber(const std::string& text) {
  // The minus is skipped only when something follows it, so "-" alone fails in the loop; "."
  // passes the loop but has no digit and fails at the end.
  std::size_t at = text.size() > 1 && text[0] == '-' ? 1 : 0;
  bool digits = false, point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// What ps2pk is given as a file name must not read as an option; a name
// in a map file has no blanks (they separate the line's fields).
bool IsPassableFile(const std::string& name) {
  if (name.empty() || name[0] == '-') return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e) return false;
  return true;
}

struct TMapFields {
  std::vector<std::string> names;  // the TeX name, then the PostScript name
  std::vector<std::string> files;  // after "<", "<<", "<[" or "["
  std::vector<std::string> code;   // the words of the quoted PostScript code
};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !IsSpace(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

// false for an unterminated quote.
bool SplitFields(const std::string& line, TMapFields& fields) {
  // Each branch moves `at` forward by at least one character, so the loop ends on any input.
  std::size_t at = 0;
  while (at < line.size()) {
    if (IsSpace(line[at])) {
      ++at;
    } else if (line[at] == '"') {
      const std::size_t end = line.find('"', at + 1);
      if (end == std::string::npos) return false;
      // Several quoted parts on one line add up to a single word list, in line order.
      for (std::string& word : Words(line.substr(at + 1, end - at - 1))) fields.code.push_back(std::move(word));
      at = end + 1;
    } else if (line[at] == '<' || line[at] == '[') {
      while (at < line.size() && (line[at] == '<' || line[at] == '[')) ++at;
      while (at < line.size() && IsSpace(line[at])) ++at;  // "< file" is allowed too
      const std::size_t start = at;
      while (at < line.size() && !IsSpace(line[at]) && line[at] != '"') ++at;
      // Nothing is recorded when the marker is followed directly by a quote or by the end of the
      // line.
      if (at > start) fields.files.push_back(line.substr(start, at - start));
    } else {
      const std::size_t start = at;
      while (at < line.size() && !IsSpace(line[at]) && line[at] != '"') ++at;
      fields.names.push_back(line.substr(start, at - start));
    }
  }
  return true;
}

// A map line's comment characters, as dvips reads them.
bool IsComment(const std::string& line) {
  std::size_t at = 0;
  while (at < line.size() && IsSpace(line[at])) ++at;
  // The size test comes first: it makes a blank line count as a comment and keeps line[at] within
  // the text.
  return at == line.size() || std::string("%#*;").find(line[at]) != std::string::npos;
}

// The sign is taken off and put back by hand: "-.25" is read as .25 and returned as -0.25.
// from_chars ignores the locale, so the point is the decimal sign everywhere.
double NumberOr(const std::string& text, double absent) {
  if (text.empty()) return absent;
  double value = absent;
  const std::size_t start = text[0] == '-' ? 1 : 0;
  std::from_chars(text.data() + start, text.data() + text.size(), value);
  return start ? -value : value;
}

}  // namespace

double TPsFontEntry::SlantValue() const { return NumberOr(slant, 0); }
double TPsFontEntry::ExtendValue() const { return NumberOr(extend, 1); }

std::optional<TPsFontEntry> ParsePsMapLine(const std::string& line) {
  TMapFields fields;
  if (IsComment(line) || !SplitFields(line, fields) || fields.names.empty()) return std::nullopt;
  TPsFontEntry entry;
  entry.texName = fields.names[0];
  if (fields.names.size() > 1) entry.psName = fields.names[1];
  // Every file name is checked, even one whose ending is not used; of several with the same kind
  // of ending the last wins.
  for (const std::string& file : fields.files) {
    if (!IsPassableFile(file)) return std::nullopt;
    if (EndsWith(file, ".enc"))
      entry.encodingFile = file;
    else if (EndsWith(file, ".pfb") || EndsWith(file, ".pfa"))
      entry.fontFile = file;
  }
  // Operands precede their operator, so the scan starts at the second word and looks one back. In
  // ".167 SlantFont TeXBase1Encoding ReEncodeFont", k = 1 stores ".167" as the slant and k = 3
  // stores the encoding name.
  for (std::size_t k = 1; k < fields.code.size(); ++k) {
    if (fields.code[k] == "ReEncodeFont") {
      entry.encodingName = fields.code[k - 1];
      continue;
    }
    std::string* value = fields.code[k] == "SlantFont" ? &entry.slant
                         : fields.code[k] == "ExtendFont" ? &entry.extend
                                                          : nullptr;
    if (!value) continue;
    if (!IsPlainNumber(fields.code[k - 1])) return std::nullopt;
    *value = fields.code[k - 1];
  }
  return entry;
}

std::optional<TPsFontEntry> ParsePsMapLine(const std::string& line, const std::string& name) {
  std::optional<TPsFontEntry> entry = ParsePsMapLine(line);
  // Compares the whole name, because the prefix test in FindPsFontEntry also lets longer names
  // through: a search for "ec-lmr1" reaches the line of "ec-lmr17".
  if (!entry || entry->texName != name) return std::nullopt;
  return entry;
}

void TPsFontMap::Read(std::istream& lines) {
  for (std::string line; std::getline(lines, line);) {
    if (std::optional<TPsFontEntry> entry = ParsePsMapLine(line)) {
      std::string name = entry->texName;
      // Replaces an earlier entry as a whole; no field of the old line survives.
      entries_[name] = std::move(*entry);
    }
  }
}

void TPsFontMap::ReadFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::ifstream file(path);
    if (file) Read(file);
  }
}

// The pointer refers to the entry inside the map, so it must not outlive the map, and a later Read
// may change what it shows.
const TPsFontEntry* TPsFontMap::Find(const std::string& texName) const {
  const auto found = entries_.find(texName);
  return found == entries_.end() ? nullptr : &found->second;
}

TPsFontMap ReadTexLiveFontMap(TTexFontFinder& fonts) {
  TPsFontMap map;
  const std::string path = fonts.FindFile("psfonts.map", TTexFileKind::FontMap);
  if (!path.empty()) map.ReadFiles({path});
  return map;
}

std::optional<TPsFontEntry> FindPsFontEntry(const std::vector<std::string>& mapFiles, const std::string& name) {
  std::optional<TPsFontEntry> found;
  for (const std::string& path : mapFiles) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
      // A quick look first: most lines are for other fonts.
      if (line.compare(0, name.size(), name) != 0) continue;
      // A line that is rejected leaves the entry found earlier in place, also across files.
      if (auto entry = ParsePsMapLine(line, name)) found = std::move(entry);
    }
  }
  return found;
}

}  // namespace zerevuviv
