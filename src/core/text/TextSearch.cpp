/*
 * Flattens a page's lines into one string to search and maps hits back to page characters and
 * their boxes. MakeSearchText adds line after line, with JoinLines deciding what stands between
 * two of them. Its exact and folded strings and charOf stay equally long, so a position found in
 * either string indexes charOf directly. FindMatches picks the string that fits the query's case
 * rule and needs the text built from the same page it is given.
 */
#include "text/TextSearch.h"

#include <cwctype>

namespace zerevuviv {

namespace {

constexpr char32_t Hyphen = U'-';

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x3000 || c == 0xA0; }

// From 0x80 up, whatever is not Chinese counts as a letter. 0, which JoinLines passes for an empty
// next line, does not, so a hyphen before an empty line stays.
bool IsLetterLike(char32_t c) { return c >= 0x80 ? !IsChineseCharacter(c) : std::iswalpha(wint_t(c)) != 0; }

void Append(TSearchText& text, char32_t c, std::uint32_t from) {
  text.exact += c;
  text.folded += SmallLetter(c);
  text.charOf.push_back(from);
}

// How line `k` meets the next: nothing after a hyphen that breaks a word
// (the hyphen itself is left out) or between Chinese characters, a space
// otherwise.
void JoinLines(const TTextPage& page, std::size_t k, TSearchText& text) {
  const TTextLine& line = page.lines[k];
  if (k + 1 >= page.lines.size() || line.end == line.first) return;
  const std::u32string last = DecodeUtf8(page.chars[line.end - 1].text);
  const TTextLine& next = page.lines[k + 1];
  const char32_t following = next.end > next.first ? FirstCharacter(page.chars[next.first].text) : 0;
  // The length test keeps line.end - 2 inside this line. For example, "exam-" followed by "ple" is
  // searched as "example", while "3-" keeps its hyphen and gets a space.
  const bool broken = last == std::u32string(1, Hyphen) && line.end - line.first >= 2 &&
                      IsLetterLike(DecodeUtf8(page.chars[line.end - 2].text).back()) && IsLetterLike(following);
  if (broken) {
    // The hyphen was appended with the line; a word goes on without it.
    text.exact.pop_back();
    text.folded.pop_back();
    text.charOf.pop_back();
    return;
  }
  if (!last.empty() && IsChineseCharacter(last.back()) && IsChineseCharacter(following)) return;
  Append(text, U' ', std::uint32_t(line.end - 1));
}

}  // namespace

// Maps one character to exactly one, which keeps folded aligned with exact. In the alternating
// ranges the parity tells the capital: 0x100 becomes 0x101, but 0x139 becomes 0x13A.
char32_t SmallLetter(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 32 : c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x4BF))
    return c % 2 == 0 ? c + 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c == 0x1E9E) return 0xDF;
  return c;
}

TSearchQuery::TSearchQuery(const std::string& utf8) {
  bool pendingSpace = false;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (IsSpace(c)) {
      // A space is only noted here and written before the next visible character, so the needle
      // neither starts nor ends with one: "  Foo \t bar " becomes "Foo bar".
      pendingSpace = !needle_.empty();
      continue;
    }
    if (pendingSpace) needle_ += U' ';
    pendingSpace = false;
    if (SmallLetter(c) != c) matchCase_ = true;
    needle_ += c;
  }
  if (!matchCase_)
    for (char32_t& c : needle_) c = SmallLetter(c);
}

TSearchText MakeSearchText(const TTextPage& page) {
  TSearchText text;
  for (std::size_t k = 0; k < page.lines.size(); ++k) {
    const TTextLine& line = page.lines[k];
    for (std::size_t i = line.first; i < line.end; ++i) {
      if (i > line.first && page.chars[i].spaceBefore) Append(text, U' ', std::uint32_t(i));
      for (char32_t c : DecodeUtf8(page.chars[i].text)) Append(text, c, std::uint32_t(i));
    }
    JoinLines(page, k, text);
  }
  return text;
}

TTextBox TTextMatch::Bounds() const {
  TTextBox bounds;
  for (const TTextBox& box : boxes) bounds.Unite(box);
  return bounds;
}

std::vector<TTextMatch> FindMatches(const TTextPage& page, const TSearchText& text, const TSearchQuery& query,
                                    int pageIndex) {
  std::vector<TTextMatch> matches;
  // An empty needle would match everywhere without moving the search on, and the index of its last
  // character below would wrap.
  if (query.Empty()) return matches;
  const std::u32string& haystack = query.MatchCase() ? text.exact : text.folded;
  const std::u32string& needle = query.Needle();
  for (std::size_t at = haystack.find(needle); at != std::u32string::npos; at = haystack.find(needle, at + needle.size())) {
    TTextMatch match;
    match.page = pageIndex;
    match.first = text.charOf[at];
    // The end is one past the page character of the last matched position. A page character that
    // decodes to several code points is thus covered whole even when only one of them matched.
    match.end = std::size_t(text.charOf[at + needle.size() - 1]) + 1;
    match.boxes = page.Boxes(match.first, match.end);
    matches.push_back(std::move(match));
  }
  return matches;
}

}  // namespace zerevuviv
