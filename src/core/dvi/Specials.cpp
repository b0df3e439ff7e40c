#include "dvi/Specials.h"

#include "dvi/ChineseText.h"
#include "options/NumberParsing.h"

namespace zerevuviv {

namespace {

bool StartsWithAnyCase(const std::string& text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i)
    if (i >= text.size() || ToUpperAscii(text[i]) != ToUpperAscii(prefix[i])) return false;
  return true;
}

}  // namespace

bool IsZitiSpecial(const std::string& text) { return text.compare(0, 5, "ZiTi=") == 0; }

bool IsPictureSpecial(const std::string& text) { return text.size() > 4 && StartsWithAnyCase(text, "BMF="); }

bool IsColorSpecial(const std::string& text) { return text.size() > 6 && StartsWithAnyCase(text, "COLOR="); }

// The em: parser is not in yet: no em: special is counted, and
// DispatchSpecial appends no em: item either, so the count stays a bound.
bool IsCountedEmSpecial(const std::string&) { return false; }

void DispatchSpecial(TDviDocument& document, const std::string& text, std::int32_t, std::int32_t) {
  // "ZiTi=" alone passes a zero, which SetZiti refuses as "Invalid ziti".
  if (IsZitiSpecial(text)) SetZiti(document, ZitiSpecialCharacter(text));
}

}  // namespace zerevuviv
