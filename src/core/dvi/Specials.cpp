/*
 * Recognises a special by its prefix and turns it into page state or display items.
 * DispatchSpecial notes page marks first and goes on regardless, then offers the text to the
 * PostScript recorder, and after that tries ZiTi=, BMF=, COLOR=, em: and the colour handler in
 * turn. The first prefix that matches ends the dispatch, even when what follows it is malformed
 * and nothing is appended. Text that no handler takes is ignored.
 */
#include "dvi/Specials.h"

#include "dvi/ChineseText.h"
#include "dvi/ColourHandler.h"
#include "dvi/EmSpecial.h"
#include "dvi/PageMarkSpecials.h"
#include "dvi/PageInterpreter.h"
#include "dvi/Pictures.h"
#include "dvi/PsPageSpecials.h"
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

bool IsEmSpecial(const std::string& text) { return StartsWithAnyCase(text, "em:"); }

// Whether the command parses does not depend on the px divisor.
bool IsCountedEmSpecial(const std::string& text) {
  TEmCommand command;
  return IsEmSpecial(text) && ParseEmSpecial(text.c_str() + 3, 1.0, command).has_value();
}

int ParseColorSpecial(const char* text, TDisplayItem& item) {
  std::int16_t values[9] = {};  // the first value and up to eight more
  int count = 0;
  for (const char* p = text; count < 9 && *p != '\0'; ++count) {
    // A value that does not parse ends the list but keeps those before it; p moves on by the
    // characters consumed.
    const int used = ParseInteger(p, ',', values[count]);
    if (used == 0) break;
    p += used;
  }
  if (count == 0) return 1;
  item = TDisplayItem{};
  item.type = TItemType::Color;
  const std::int16_t first = values[0];
  if (first >= 0) {
    // A 16-bit value reaches at most 32767, so a recorded n stays below the two reserved refs
    // 0x8000 and 0x8001.
    item.ref = std::uint32_t(std::int32_t(first));
  } else if (first == ColorRectangle) {
    if (count < 3) return 1;
    item.ref = ColorRectangleRef;
    item.width = values[1];
    item.height = values[2];
  } else if (first == ColorPattern) {
    // Given bytes repeat to fill eight; none given leaves them all zero.
    std::uint8_t bytes[8] = {};
    // With -2,1,2,3 count is 4 and the bytes become 1 2 3 1 2 3 1 2. The test count > 1 also keeps
    // the remainder from dividing by zero.
    for (int i = 0; count > 1 && i < 8; ++i) bytes[i] = std::uint8_t(values[1 + i % (count - 1)]);
    item.ref = ColorPatternRef;
    std::int16_t* words[4] = {&item.width, &item.height, &item.x, &item.y};
    // Bytes 1 and 2 make the word 0x0201, which is 513.
    for (int i = 0; i < 4; ++i) *words[i] = std::int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  } else {
    return 1;
  }
  return 0;
}

void DispatchSpecial(TDviDocument& document, const std::string& text, std::int32_t h, std::int32_t v) {
  // Links, destinations and source lines are noted beside whatever draws.
  NotePageMark(document, text, h, v);
  if (RecordPsSpecial(document, text, h, v)) return;
  // "ZiTi=" alone passes a zero, which SetZiti refuses as "Invalid ziti".
  if (IsZitiSpecial(text)) return SetZiti(document, ZitiSpecialCharacter(text));
  if (StartsWithAnyCase(text, "BMF=")) {
    // Without a name nothing is placed, yet the special still counts as handled.
    if (IsPictureSpecial(text)) PlacePicture(document, text.substr(4), h, v);
    return;
  }
  if (StartsWithAnyCase(text, "COLOR=")) {
    TDisplayItem item;
    if (IsColorSpecial(text) && ParseColorSpecial(text.c_str() + 6, item) == 0) AppendItem(document, item);
    return;
  }
  if (IsEmSpecial(text)) {
    TEmCommand command;
    TDisplayItem item;
    if (ParseEmSpecial(text.c_str() + 3, document.options.ResX, command) && MakeEmItem(document, command, h, v, item))
      AppendItem(document, item);
    return;
  }
  if (PlaceColourSpecial(document, text)) return;
}

}  // namespace zerevuviv
