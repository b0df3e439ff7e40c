/*
 * Turns the text of a special into a kind with its PostScript code or file name, and keeps the
 * rules of the colour stack. The parsers hold no state: ApplyColourSpecial changes the stack its
 * caller passes and ColourInForce reads the top, so the prescan and the interpreter can each keep
 * their own. LooksLikePsSpecial is a looser test on the first bytes, and text it accepts may still
 * parse as None.
 */
#include "dvi/PsSpecials.h"

#include <cstdlib>
#include <cstring>

#include "options/NumberParsing.h"
#include "platform/PrintableText.h"

namespace zerevuviv {

namespace {

constexpr std::size_t NoticeLength = 60;

bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// Takes a length because the bytes peeked from the file have no terminating zero.
bool StartsWithAnyCase(const char* text, std::size_t length, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i)
    if (i >= length || ToUpperAscii(text[i]) != ToUpperAscii(prefix[i])) return false;
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t SkipSpaces(const std::string& text, std::size_t at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

// A whole number token of PostScript: optional sign, digits, one point.
bool IsNumber(const std::string& token) {
  if (token.empty()) return false;
  char* end = nullptr;
  std::strtod(token.c_str(), &end);
  if (end != token.c_str() + token.size()) return false;
  // strtod also takes "1e5", "0x10", "inf" and "nan"; the character check refuses them. The end
  // check above has already refused tokens such as "1-2".
  for (char c : token)
    if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+') return false;
  return true;
}

// The next word of `text` from `at`: up to a space, or a quoted name.
std::string NextWord(const std::string& text, std::size_t& at) {
  // `at` is moved past the word, so repeated calls walk the text. An empty result means the end of
  // the text or an empty pair of quotes.
  at = SkipSpaces(text, at);
  std::string word;
  if (at < text.size() && text[at] == '"') {
    const std::size_t close = text.find('"', at + 1);
    const std::size_t end = close == std::string::npos ? text.size() : close;
    word = text.substr(at + 1, end - at - 1);
    // A name without its closing quote runs to the end of the text.
    at = close == std::string::npos ? end : close + 1;
    return word;
  }
  while (at < text.size() && !IsSpace(text[at])) word += text[at++];
  return word;
}

// The keys of a PSfile= special after its name, as dvips writes them for
// special.pro; keys it does not know are left out, as dvips leaves them.
std::string FigureKeys(const std::string& text, std::size_t at) {
  static const char* const numberKeys[] = {"hsize", "vsize", "hoffset", "voffset", "hscale", "vscale",
                                           "angle", "llx",   "lly",     "urx",     "ury",    "rwi", "rhi"};
  std::string keys;
  for (std::string word = NextWord(text, at); !word.empty(); word = NextWord(text, at)) {
    if (word == "clip") {
      keys += "@clip ";
      continue;
    }
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
    for (const char* known : numberKeys) {
      // "hscale=50" becomes "50 @hscale ". A value that is not a plain number drops its key, so
      // nothing else from the value gets into the code.
      if (key == known && IsNumber(value)) keys += value + " @" + key + " ";
    }
  }
  return keys;
}

bool IsColourName(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  // A digit may follow but not lead: "Red1" is a name, "1Red" is not.
  return word[0] < '0' || word[0] > '9';
}

// "rgb 1 0 0" as "1 0 0 TeXcolorrgb", a named colour as itself; empty when
// it is neither.
std::string ColourCode(const std::string& text, std::size_t at) {
  const std::string model = NextWord(text, at);
  int wanted = model == "rgb" || model == "hsb" ? 3 : model == "cmyk" ? 4 : model == "gray" ? 1 : 0;
  // A name must stand alone: "Red" gives "Red", while "Red 1" gives the empty string that means
  // failure.
  if (wanted == 0) return IsColourName(model) && SkipSpaces(text, at) == text.size() ? model : std::string();
  std::string code;
  for (int i = 0; i < wanted; ++i) {
    const std::string value = NextWord(text, at);
    // Too few values end here as well, since NextWord then returns an empty word, which is no
    // number.
    if (!IsNumber(value)) return std::string();
    code += value + " ";
  }
  if (SkipSpaces(text, at) != text.size()) return std::string();
  return code + "TeXcolor" + model;
}

}  // namespace

bool LooksLikePsSpecial(const char* text, std::size_t length) {
  return StartsWithAnyCase(text, length, "ps:") || StartsWithAnyCase(text, length, "psfile=") ||
         (length > 0 && (text[0] == '"' || text[0] == '!')) || StartsWithAnyCase(text, length, "header=");
}

TPsSpecial ParsePsSpecial(const std::string& text) {
  TPsSpecial special;
  if (text.empty()) return special;
  // Tested before "ps:", which is a prefix of it; the other way round, raw code would be taken for
  // a Literal starting with a colon.
  if (StartsWith(text, "ps::")) {
    if (StartsWith(text, "ps::[begin]")) {
      special.kind = TPsSpecialKind::RawBegin;
      special.code = text.substr(11);
    } else if (StartsWith(text, "ps::[end]")) {
      special.kind = TPsSpecialKind::RawEnd;
      special.code = text.substr(9);
    } else {
      special.kind = TPsSpecialKind::Raw;
      special.code = text.substr(4);
    }
  } else if (StartsWith(text, "ps:")) {
    special.kind = TPsSpecialKind::Literal;
    special.code = text.substr(3);
  } else if (text[0] == '"') {
    special.kind = TPsSpecialKind::Figure;
    special.code = text.substr(1);
  } else if (text[0] == '!') {
    special.kind = TPsSpecialKind::HeaderLiteral;
    special.code = text.substr(1);
  } else if (StartsWith(text, "PSfile=") || StartsWith(text, "psfile=")) {
    std::size_t at = 7;
    special.file = NextWord(text, at);
    // Without a name the special counts as None, so a File or Header result has a file name.
    if (special.file.empty()) return TPsSpecial{};
    special.kind = TPsSpecialKind::File;
    // NextWord has left `at` behind the name, quoted or not, so only the keys are read.
    special.code = FigureKeys(text, at);
  } else if (StartsWith(text, "header=")) {
    std::size_t at = 7;
    special.file = NextWord(text, at);
    if (special.file.empty()) return TPsSpecial{};
    special.kind = TPsSpecialKind::Header;
  }
  return special;
}

TColourSpecial ParseColourSpecial(const std::string& text, std::string& colour) {
  if (!StartsWith(text, "color ")) return TColourSpecial::None;
  std::size_t at = 6;
  const std::size_t wordStart = SkipSpaces(text, at);
  // The start of the word is kept: when it is not "push" it is the colour model or name itself,
  // and ColourCode must read it again.
  std::size_t afterWord = wordStart;
  const std::string word = NextWord(text, afterWord);
  if (word == "pop") return SkipSpaces(text, afterWord) == text.size() ? TColourSpecial::Pop : TColourSpecial::None;
  const bool push = word == "push";
  // "color push rgb 1 0 0" gives Push with "1 0 0 TeXcolorrgb"; "color Red" gives Set with "Red".
  // `colour` has a meaning only for these two results.
  colour = ColourCode(text, push ? afterWord : wordStart);
  if (colour.empty()) return TColourSpecial::None;
  return push ? TColourSpecial::Push : TColourSpecial::Set;
}

void ApplyColourSpecial(TColourSpecial special, const std::string& colour, std::vector<std::string>& stack) {
  switch (special) {
    case TColourSpecial::Push:
      stack.push_back(colour);
      break;
    case TColourSpecial::Pop:
      // A pop too many is ignored, so unbalanced specials cannot empty the stack twice.
      if (!stack.empty()) stack.pop_back();
      break;
    case TColourSpecial::Set:  // dvips: the stack holds this colour alone
      // After pushing Red and Blue, setting Green leaves one entry, and the next pop returns to
      // black rather than to Red.
      stack.assign(1, colour);
      break;
    case TColourSpecial::None:
      break;
  }
}

std::string ColourInForce(const std::vector<std::string>& stack) {
  // An empty stack means black, written in the form ColourCode gives to "gray 0".
  return stack.empty() ? std::string("0 TeXcolorgray") : stack.back();
}

std::string SpecialForNotice(const std::string& text) {
  std::string shown = text.size() > NoticeLength ? text.substr(0, NoticeLength) + "..." : text;
  // Line breaks and tabs become spaces before PrintableText sees them, which keeps the notice on
  // one line.
  for (char& c : shown)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return PrintableText(shown);
}

}  // namespace zerevuviv
