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
#include "fonts/FontLoading.h"
#include "session/DocumentSession.h"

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
  TDocumentSession session(platform, options, ScratchPath("zerevuviv.EXE"));
  bool prescanned = false;
  session.SetGlyphLoader([&prescanned](TDviDocument& document) {
    prescanned = true;
    return LoadFonts(document);
  });
  if (session.LoadDocument(dviPath) != 0) {
    // The document is well formed: failing before its fonts is a fault of its own.
    if (!prescanned) std::abort();
    return 0;
  }
  InterpretAndDrawAllPages(session.Document());

  // The reload of a changed document: the glyphs are set aside, taken back
  // by the new loading and drawn again.
  if (session.Reload() == TReloadResult::Reloaded) InterpretAndDrawAllPages(session.Document());
  return 0;
}
