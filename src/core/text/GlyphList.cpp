/*
 * Turns PostScript glyph names into UTF-8 text through a table read from glyph list files. Reading
 * fills one map from name to characters; a lookup drops the suffix, splits the rest at
 * underscores, resolves each part by the map first and by its hexadecimal spelling second, and
 * joins the results. A single unresolved part makes the whole name unknown. The shared TeX Live
 * table is built on first use and is constant afterwards.
 */
#include "text/GlyphList.h"

#include <fstream>
#include <sstream>

#include "platform/TexFontFinder.h"

namespace zerevuviv {

namespace {

// Accepts upper-case digits only and at least one, so std::stoul on an accepted string finds a
// number; callers limit the length to keep it in range.
bool IsHex(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsPrivateUse(char32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000; }

// The letters of the Latin ligature characters U+FB00..U+FB06.
const char* LigatureLetters(char32_t c) {
  static const char* const letters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  return c >= 0xFB00 && c <= 0xFB06 ? letters[c - 0xFB00] : nullptr;
}

// Adds `c` as text: ligatures as letters; a zero-width non-joiner (TeX's
// compound word mark) as nothing. false for a private-use character.
bool AppendCharacter(std::string& out, char32_t c) {
  // Surrogates have no UTF-8 form of their own, so a name that yields one is treated as unknown.
  if (IsPrivateUse(c) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  if (const char* letters = LigatureLetters(c)) {
    out += letters;
  } else if (c != 0x200C) {
    AppendUtf8(out, c);
  }
  return true;
}

// "uniXXXXYYYY": characters of four hex digits each; "uXXXX".."uXXXXXX": one.
std::optional<std::u32string> NumericName(const std::string& part) {
  std::u32string chars;
  // "uni00410042" has eight digits after the prefix and gives U+0041, U+0042; a digit count that
  // is not a multiple of four is refused.
  if (part.size() >= 7 && part.compare(0, 3, "uni") == 0 && (part.size() - 3) % 4 == 0 && IsHex(part.substr(3))) {
    for (std::size_t i = 3; i < part.size(); i += 4) chars += char32_t(std::stoul(part.substr(i, 4), nullptr, 16));
    return chars;
  }
  if (part.size() >= 5 && part.size() <= 7 && part[0] == 'u' && IsHex(part.substr(1))) {
    chars += char32_t(std::stoul(part.substr(1), nullptr, 16));
    return chars;
  }
  return std::nullopt;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+4E2D takes this branch and becomes the bytes E4 B8 AD.
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

void TGlyphList::Read(std::istream& lines) {
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos || semicolon == 0) continue;
    std::string value = line.substr(semicolon + 1);
    // Without a comma, find gives npos and substr keeps the whole value.
    value = value.substr(0, value.find(','));
    std::istringstream codes(value);
    std::u32string text;
    std::string code;
    bool valid = true;
    while (codes >> code) {
      if (!IsHex(code) || code.size() > 6) {
        valid = false;
        break;
      }
      text += char32_t(std::stoul(code, nullptr, 16));
    }
    // emplace leaves an existing entry alone, which is what makes the first definition win.
    if (valid && !text.empty()) names_.emplace(line.substr(0, semicolon), std::move(text));
  }
}

std::optional<std::string> TGlyphList::PartText(const std::string& part) const {
  std::u32string chars;
  const auto found = names_.find(part);
  if (found != names_.end()) {
    chars = found->second;
  } else if (auto numeric = NumericName(part)) {
    chars = *numeric;
  } else {
    return std::nullopt;
  }
  std::string out;
  for (char32_t c : chars)
    if (!AppendCharacter(out, c)) return std::nullopt;
  return out;
}

std::optional<std::string> TGlyphList::Text(const std::string& glyphName) const {
  const std::string base = glyphName.substr(0, glyphName.find('.'));
  if (base.empty()) return std::nullopt;
  std::string out;
  std::size_t start = 0;
  // "f_i" gives "f" from 0 to 1, then "i" from 2 to 3, and start 4 ends the loop. The "<=" lets a
  // trailing underscore produce an empty part, which is unknown because Read stores no empty name.
  while (start <= base.size()) {
    const std::size_t end = std::min(base.find('_', start), base.size());
    const auto part = PartText(base.substr(start, end - start));
    if (!part) return std::nullopt;
    out += *part;
    start = end + 1;
  }
  return out;
}

const TGlyphList& TexLiveGlyphList() {
  static const TGlyphList list = [] {
    TGlyphList read;
    // The order matters: names in both files keep the text from the first one read.
    for (const char* name : {"texglyphlist.txt", "glyphlist.txt"}) {
      const std::string path = KpathseaFonts().FindFile(name, TTexFileKind::GlyphList);
      std::ifstream file(path);
      if (!path.empty() && file) read.Read(file);
    }
    return read;
  }();
  return list;
}

}  // namespace zerevuviv
