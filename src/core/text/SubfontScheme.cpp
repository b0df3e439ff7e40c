/*
 * Maps a subfont suffix and a code from 0 to 255 to a Unicode character, using tables read from a
 * definition file. Reading strips comments, joins continued lines into one logical line, and
 * parses its items into a 256-entry table stored under the suffix. The suffix for a lookup can be
 * cut from a font name by a separate function, which needs no table.
 */
#include "text/SubfontScheme.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/TexFontFinder.h"

namespace zerevuviv {

namespace {

// A number as C writes it (decimal, 0x hexadecimal, 0 octal); false unless
// the whole token is one.
bool ParseNumber(const std::string& token, long& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  value = std::strtol(token.c_str(), &end, 0);
  // The end check rejects trailing text such as "12x". A number too large for long is clamped by
  // strtol and then fails the range check.
  return end == token.c_str() + token.size() && value >= 0 && value <= 0x10FFFF;
}

// The items of one definition into 256 characters; false when malformed.
bool ParseItems(std::istringstream& items, std::vector<char32_t>& characters) {
  long position = 0;
  std::string item;
  while (items >> item) {
    long first = 0, last = 0;
    if (item.back() == ':') {
      if (!ParseNumber(item.substr(0, item.size() - 1), position) || position > 255) return false;
      continue;
    }
    const std::size_t underscore = item.find('_');
    if (underscore == std::string::npos) {
      if (!ParseNumber(item, first)) return false;
      last = first;
    } else if (!ParseNumber(item.substr(0, underscore), first) || !ParseNumber(item.substr(underscore + 1), last) ||
               last < first) {
      return false;
    }
    for (long c = first; c <= last; ++c) {
      // Checked before each store, so 0x4E00_0x4EFF from position 0 fills entries 0 to 255 and
      // leaves position at 256; one more character makes the line malformed.
      if (position > 255) return false;
      characters[std::size_t(position++)] = char32_t(c);
    }
  }
  return true;
}

}  // namespace

void TSubfontScheme::Read(std::istream& lines) {
  std::string line, logical;
  while (std::getline(lines, line)) {
    const std::size_t hash = line.find('#');
    // Comments and trailing blanks go first, so a backslash followed by either still continues the
    // line.
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (!line.empty() && line.back() == '\\') {
      line.pop_back();
      logical += line + " ";
      continue;
    }
    logical += line;
    std::istringstream items(logical);
    logical.clear();
    std::string suffix;
    if (!(items >> suffix)) continue;
    std::vector<char32_t> characters(256, 0);
    // A later valid definition replaces an earlier one of the same suffix, while a malformed one
    // leaves it as it was. Entries no item filled stay 0, which Character reports as none.
    if (ParseItems(items, characters)) subfonts_[suffix] = std::move(characters);
  }
}

char32_t TSubfontScheme::Character(const std::string& suffix, int code) const {
  const auto found = subfonts_.find(suffix);
  if (found == subfonts_.end() || code < 0 || code > 255) return 0;
  return found->second[std::size_t(code)];
}

const TSubfontScheme& TexLiveUnicodeSubfonts() {
  static const TSubfontScheme scheme = [] {
    TSubfontScheme read;
    const std::string path = KpathseaFonts().FindFile("Unicode.sfd", TTexFileKind::SubfontScheme);
    std::ifstream file(path);
    if (!path.empty() && file) read.Read(file);
    return read;
  }();
  return scheme;
}

std::string UnicodeSubfontSuffix(const std::string& fontName) {
  const std::size_t n = fontName.size();
  // At least one letter must precede the "u". For "gbsnu4e", n is 7, the "u" is at index 4 and the
  // result is "4e"; "gbsnu4E" gives an empty string, since upper-case digits are refused.
  if (n < 4 || fontName[n - 3] != 'u') return std::string();
  for (std::size_t i = 0; i < n - 2; ++i)
    if (!std::islower(static_cast<unsigned char>(fontName[i]))) return std::string();
  for (std::size_t i = n - 2; i < n; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(fontName[i])) || std::isupper(static_cast<unsigned char>(fontName[i])))
      return std::string();
  return fontName.substr(n - 2);
}

}  // namespace zerevuviv
