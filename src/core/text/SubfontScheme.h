// A subfont definition file (ttf2pk's .sfd, as TeX Live's Unicode.sfd): a
// large font cut into fonts of 256 characters, each named by a suffix,
//   4e  0x4E00_0x4EFF
// so that character c of subfont "gbsnu4e" is U+4E00 + c.
#pragma once

#include <istream>
#include <map>
#include <string>
#include <vector>

namespace zerevuviv {

class TSubfontScheme {
 public:
  // Lines "suffix item..." with items "code", "first_last" (a range) and
  // "position:" (where the next item starts; 0 at first); a line ending in
  // "\" continues; "#" comments. Malformed lines are passed over.
  void Read(std::istream& lines);

  // The character of code `code` in subfont `suffix`; 0 when none.
  char32_t Character(const std::string& suffix, int code) const;
  bool Has(const std::string& suffix) const { return subfonts_.count(suffix) != 0; }

 private:
  std::map<std::string, std::vector<char32_t>> subfonts_;  // 256 characters each
};

// TeX Live's Unicode.sfd, found through kpathsea and read once.
const TSubfontScheme& TexLiveUnicodeSubfonts();

// The Unicode subfont of a CJK package font name: "gbsnu4e" is subfont
// "4e" of family "gbsnu". Empty unless the name is a family ending in "u"
// followed by two hexadecimal digits.
std::string UnicodeSubfontSuffix(const std::string& fontName);

}  // namespace zerevuviv
