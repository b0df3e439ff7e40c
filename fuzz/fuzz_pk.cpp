// A PK font file: a fixed small document sets four characters of font "f",
// whose file PIXEL/DPI600/f.PK is the input; the loader decodes it, the page
// is interpreted and drawn with the glyphs it gave, and once more after a
// reload that keeps them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "PkDocument.h"
#include "dvi/DocumentOpening.h"
#include "dvi/Prescan.h"
#include "fonts/FontLoading.h"
#include "messages/Messenger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zerevuviv;
  static const std::string dviPath = [] {
    const std::string path = ScratchPath("paper.dvi");
    WriteWholeFile(path, PkFuzzDocument());
    return path;
  }();
  // The loader deletes a PK file it rejects: it is written anew every run.
  static const std::string pkPath = ScratchPath("PIXEL/DPI600/" + std::string(PkFuzzFontName) + ".PK");
  WriteWholeFile(pkPath, data, size);

  TViewerOptions options;
  options.Chinese = 0;
  options.ResX = options.ResY = 600;
  options.PkPathTemplate = ScratchDir() + "/PIXEL/DPI$d";
  options.FontDir = ScratchDir() + "/HZFONTS";
  TSilentPlatform platform;
  TMessenger messenger(platform, options);
  TDviDocument document(options, messenger, ScratchPath("zerevuviv.EXE"));
  // The document is well formed: failing here is a fault of its own.
  if (OpenDocument(document, dviPath) != 0 || PrescanDocument(document) != 0) std::abort();
  if (LoadFonts(document) != 0) return 0;
  InterpretAndDrawAllPages(document);

  // The reload of a changed document: the glyphs are set aside, taken back
  // by the new loading and drawn again.
  SetGlyphsAside(document);
  if (OpenDocument(document, dviPath) == 0 && PrescanDocument(document) == 0 && LoadFonts(document) == 0) {
    InterpretAndDrawAllPages(document);
  }
  ReleaseSetAsideGlyphs(document);
  return 0;
}
