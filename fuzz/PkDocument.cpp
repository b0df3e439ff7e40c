#include "PkDocument.h"

#include "support/DviWriter.h"

namespace zerevuviv {

std::vector<std::uint8_t> PkFuzzDocument() {
  DviFont font;
  font.name = PkFuzzFontName;
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  w.FontDef(font.number, font.name, font.checksum, font.scale, font.designSize);
  w.FontNum(font.number);
  for (std::uint8_t code : PkFuzzCodes) w.SetChar(code);
  w.EndPage();
  w.Postamble();
  w.FontDef(font.number, font.name, font.checksum, font.scale, font.designSize);
  w.PostPost();
  return w.Bytes();
}

}  // namespace zerevuviv
