#include "VfDocument.h"

#include "support/DviWriter.h"

namespace zerevuviv {

std::vector<std::uint8_t> VfFuzzDocument() {
  DviFont font;
  font.name = VfFuzzFontName;
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  w.FontDef(font.number, font.name, font.checksum, font.scale, font.designSize);
  w.FontNum(font.number);
  for (std::uint8_t code : VfFuzzCodes) w.SetChar(code);
  w.Put('A');
  w.EndPage();
  w.Postamble();
  w.FontDef(font.number, font.name, font.checksum, font.scale, font.designSize);
  w.PostPost();
  return w.Bytes();
}

}  // namespace zerevuviv
