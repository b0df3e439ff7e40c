// A virtual font file: the fixed document of the PK target sets four
// characters of font "f", which has no PK file; TeX Live's search (a stand-in
// here) finds the input as its VF file. The reader checks it, its local fonts
// become base fonts whose glyphs are sized by code, and the page, whose
// characters are the packets, is interpreted and drawn.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PkDocument.h"
#include "platform/TexFontFinder.h"
#include "session/DocumentSession.h"

namespace {

// Knows one VF file and no PK files.
class TOneVirtualFont : public zerevuviv::TTexFontFinder {
 public:
  explicit TOneVirtualFont(std::string path) : path_(std::move(path)) {}
  std::string FindPk(const std::string&, int) override { return std::string(); }
  std::string FindVf(const std::string& name) override {
    return name == zerevuviv::PkFuzzFontName ? path_ : std::string();
  }

 private:
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zerevuviv;
  static const std::string dviPath = [] {
    const std::string path = ScratchPath("paper.dvi");
    WriteWholeFile(path, PkFuzzDocument());
    return path;
  }();
  static const std::string vfPath = ScratchPath(std::string(PkFuzzFontName) + ".vf");
  WriteWholeFile(vfPath, data, size);
  static TOneVirtualFont fonts(vfPath);

  TViewerOptions options;
  options.Chinese = 0;
  options.ResX = options.ResY = 600;
  options.PkPathTemplate = ScratchDir() + "/PIXEL/DPI$d";
  options.FontDir = ScratchDir() + "/HZFONTS";
  TSilentPlatform platform;
  TDocumentSession session(platform, options, ScratchPath("zerevuviv.EXE"));
  session.Document().TexFonts = &fonts;
  session.SetGlyphLoader([](TDviDocument& document) {
    SizeGlyphsByCode(document);
    return 0;
  });
  if (session.LoadDocument(dviPath) != 0) return 0;
  InterpretAndDrawAllPages(session.Document());
  return 0;
}
