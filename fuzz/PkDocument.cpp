/*
 * Builds a one-page DVI file in memory, written front to back, with PkFuzzDocument as the case of
 * a fixed font name and fixed codes.
 */
#include "PkDocument.h"

#include "support/DviWriter.h"

namespace zerevuviv {

std::vector<std::uint8_t> PkFuzzDocument() {
  return OneFontDocument(PkFuzzFontName, std::vector<std::uint8_t>(PkFuzzCodes.begin(), PkFuzzCodes.end()));
}

std::vector<std::uint8_t> OneFontDocument(const char* name, const std::vector<std::uint8_t>& codes) {
  DviFont font;
  font.name = name;
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  // Must come before FontNum selects the font; the postamble repeats it with the same values.
  w.FontDef(font.number, font.name, font.checksum, font.scale, font.designSize);
  w.FontNum(font.number);
  for (std::uint8_t code : codes) w.SetChar(code);
  w.EndPage();
  w.Postamble();
  w.FontDef(font.number, font.name, font.checksum, font.scale, font.designSize);
  w.PostPost();
  return w.Bytes();
}

}  // namespace zerevuviv
