// Finding a text on pages: the words of a page as one searchable string
// (a hyphen that ends a line joins the word it breaks, lines meet with a
// space, Chinese lines without one) and the matches of a query in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/TextPage.h"

namespace zerevuviv {

// What the user typed: white space runs count as one space, and the case
// counts only when the query has a capital letter.
class TSearchQuery {
 public:
  explicit TSearchQuery(const std::string& utf8);
  bool Empty() const { return needle_.empty(); }
  bool MatchCase() const { return matchCase_; }
  const std::u32string& Needle() const { return needle_; }

 private:
  std::u32string needle_;
  bool matchCase_ = false;
};

// A page's text as it is searched, made once per page.
struct TSearchText {
  std::u32string exact;               // as printed
  std::u32string folded;              // in small letters
  std::vector<std::uint32_t> charOf;  // per position: the page character it comes from
};

TSearchText MakeSearchText(const TTextPage& page);

struct TTextMatch {
  int page = 0;
  std::size_t first = 0, end = 0;  // page characters
  std::vector<TTextBox> boxes;     // one per line the match covers
  TTextBox Bounds() const;
};

// Every match of `query` on the page, in reading order, not overlapping.
std::vector<TTextMatch> FindMatches(const TTextPage& page, const TSearchText& text, const TSearchQuery& query,
                                    int pageIndex);

// The small letter of `c` (Latin, Greek, Cyrillic); `c` itself otherwise.
char32_t SmallLetter(char32_t c);

}  // namespace zerevuviv
