/*
 * Parses the text after "src:" into a source point at the DVI position, ignoring text without a
 * positive line number.
 */
#include "dvi/SourceSpecials.h"

namespace zerevuviv {

void NoteSourceSpecial(TPageMarks& marks, const std::string& text, TMarkPoint at) {
  std::size_t i = 0;
  std::int64_t line = 0;
  // Digits stop counting at nine, so line is at most 999999999 and fits 32 bits.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (line < 100000000) line = line * 10 + (text[i] - '0');
  if (i == 0 || line <= 0) return;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string file = text.substr(i);
  while (!file.empty() && file.back() == ' ') file.pop_back();
  if (file.empty() && !marks.sources.empty()) file = marks.sources.back().file;
  marks.sources.push_back(TSourcePoint{file, std::int32_t(line), at.x, at.y});
}

}  // namespace zerevuviv
