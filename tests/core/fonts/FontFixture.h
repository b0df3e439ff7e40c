// A document opened the way the viewer opens one (through the session), in
// a temporary directory with its own PK tree and a scripted platform that
// records boxes, titles and program starts.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/DocumentError.h"
#include "base/Messenger.h"
#include "dvi/DocumentOpening.h"
#include "dvi/DviDocument.h"
#include "dvi/Prescan.h"
#include "fonts/FontLoading.h"
#include "options/ViewerOptions.h"
#include "session/DocumentSession.h"
#include "support/DviWriter.h"
#include "support/PkWriter.h"
#include "support/ScriptedPlatform.h"
#include "support/TempDir.h"

namespace zerevuviv {

// An ordinary font of a test document and the characters its page sets.
struct TFontUse {
  TFontUse(std::string name = "cmr10", std::vector<std::uint32_t> codes = {'A'})
      : name(std::move(name)), codes(std::move(codes)) {}
  std::string name;
  std::vector<std::uint32_t> codes;
  std::uint32_t scale = 655360;       // 10 pt
  std::uint32_t designSize = 655360;  // 10 pt
  std::string area;
  std::uint32_t checksum = 0;
};

// One page that sets the characters of every font in turn; `ccFonts` names
// Chinese fonts that are only defined.
inline std::vector<std::uint8_t> MakeFontDocument(const std::vector<TFontUse>& fonts, std::uint32_t mag = 1000,
                                                  const std::vector<std::string>& ccFonts = {},
                                                  std::uint32_t num = TexNum) {
  DviWriter w;
  w.Preamble(num, TexDen, mag);
  auto defineAll = [&] {
    for (std::size_t f = 0; f < fonts.size(); ++f)
      w.FontDef(std::uint32_t(f), fonts[f].name, fonts[f].checksum, fonts[f].scale, fonts[f].designSize, 1, fonts[f].area);
    for (std::size_t c = 0; c < ccFonts.size(); ++c)
      w.FontDef(std::uint32_t(fonts.size() + c), ccFonts[c], 24u << 20, 1572864, 1572864);
  };
  w.BeginPage({1});
  defineAll();
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    w.FontNum(std::uint32_t(f));
    for (std::uint32_t code : fonts[f].codes) w.SetChar(code);
  }
  w.EndPage();
  w.Postamble();
  defineAll();
  w.PostPost();
  return w.Bytes();
}

// A PK character drawn from art, with its TFM width half the design size.
inline PkCharacter PkChar(std::uint32_t code, const GlyphArt& art, std::int32_t hoff = 0, std::int32_t voff = 0) {
  PkCharacter c;
  c.code = code;
  c.art = art;
  c.hoff = hoff;
  c.voff = voff;
  return c;
}

// One document with its directory; several may exist in one test.
class TFontSetup {
 public:
  TFontSetup() {
    options.Chinese = 0;
    options.ResX = options.ResY = 600;
    options.PkPathTemplate = dir.Path() + "/PIXEL/DPI$d";
    options.FontDir = dir.Path() + "/HZFONTS";
  }

  std::string PkDir(int dpi) const { return dir.Path() + "/PIXEL/DPI" + std::to_string(dpi); }
  std::string PkPath(const std::string& name, int dpi = 600) const { return PkDir(dpi) + "/" + name + ".PK"; }

  // A PK file of the given characters (preamble, packets, post).
  std::string WritePk(const std::string& name, const std::vector<PkCharacter>& characters, int dpi = 600) const {
    PkWriter pk;
    pk.Preamble();
    for (const PkCharacter& c : characters) pk.Character(c);
    pk.Post();
    return WritePkBytes(name, pk.Bytes(), dpi);
  }
  std::string WritePkBytes(const std::string& name, const std::vector<std::uint8_t>& bytes, int dpi = 600) const {
    return dir.Write("PIXEL/DPI" + std::to_string(dpi) + "/" + name + ".PK", bytes);
  }

  // OpenDocument and the prescan; 0 when both succeed.
  int Open(const std::vector<std::uint8_t>& dvi, const std::string& name = "paper.dvi") {
    const std::string path = dir.Write(name, dvi);
    if (OpenDocument(document, path) != 0) return 1;
    return PrescanDocument(document);
  }
  // The whole opening as the viewer does it.
  int OpenAndLoad(const std::vector<std::uint8_t>& dvi, const std::string& name = "paper.dvi") {
    return session.LoadDocument(dir.Write(name, dvi));
  }

  const TPkGlyph* Glyph(std::size_t font, std::uint8_t code) const {
    const std::int32_t k = FindPkGlyph(document.Fonts.PkGlyphs, font, code);
    return k < 0 ? nullptr : &document.Fonts.PkGlyphs.glyphs[std::size_t(k)];
  }
  // The loaded glyph as art ('*' ink, '.' paper); empty without a bitmap.
  GlyphArt Art(std::size_t font, std::uint8_t code) const {
    const TPkGlyph* g = Glyph(font, code);
    if (!g || g->bitmap.empty()) return GlyphArt();
    return ArtFromBitmap(g->bitmap.data(), g->width, g->height);
  }

  TempDir dir;
  ScriptedPlatform platform;
  TViewerOptions options;
  TDocumentSession session{platform, options, dir.File("zerevuviv.EXE")};
  TMessenger& messenger = session.Messenger();
  TDviDocument& document = session.Document();
};

class TFontFixture : public ::testing::Test, public TFontSetup {};

}  // namespace zerevuviv
