// The text of one page: its characters in reading order with their boxes,
// in lines and words, made once from the page's display list. Find, copy,
// the selection and zerevuviv-render's --text all read it; the view only
// draws highlights over its boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dvi/DisplayList.h"
#include "base/DviFile.h"
#include "fonts/FontTables.h"
#include "text/FontText.h"

namespace zerevuviv {

// Font pixels from the DVI origin; right and bottom exclusive.
struct TTextBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  void Unite(const TTextBox& other);
};

struct TTextChar {
  std::string text;          // UTF-8: one character, a ligature's letters, or U+FFFD
  TTextBox box;
  bool spaceBefore = false;  // a word space separates it from the one before on its line
};

struct TTextLine {
  std::size_t first = 0, end = 0;  // its characters
  TTextBox box;
};

class TTextPage {
 public:
  std::vector<TTextChar> chars;  // reading order
  std::vector<TTextLine> lines;

  // Characters [first, end) as copied: words separated by a space, lines
  // by a line feed, a hyphen at a line's end kept.
  std::string Text(std::size_t first, std::size_t end) const;
  std::string Text() const { return Text(0, chars.size()); }

  // The character nearest to (x, y) in font pixels: on the line whose box
  // holds y or is nearest to it, the one holding x or nearest to it; none
  // on a page without text.
  std::optional<std::size_t> CharAt(int x, int y) const;
  // The word of character `index`: the characters around it of its kind
  // (letters and digits, Chinese characters, or others) up to a space or
  // the line's end.
  std::pair<std::size_t, std::size_t> WordAt(std::size_t index) const;
  // The line boxes covered by characters [first, end): one per line.
  std::vector<TTextBox> Boxes(std::size_t first, std::size_t end) const;
  // The line of character `index`.
  std::size_t LineOf(std::size_t index) const;
};

// The page of `items` (a display list of a document with `fonts`, `file`
// and their texts).
TTextPage MakeTextPage(const TDisplayList& items, const TFontTables& fonts, const TDviFile& file,
                       const TDocumentFontText& texts);

// The first character of a UTF-8 text; 0 for an empty one.
char32_t FirstCharacter(const std::string& utf8);
// UTF-8 into characters; a malformed byte gives U+FFFD.
std::u32string DecodeUtf8(const std::string& utf8);
bool IsChineseCharacter(char32_t c);

}  // namespace zerevuviv
