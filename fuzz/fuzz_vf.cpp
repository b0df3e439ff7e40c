// A VF file: a fixed small document sets five characters of virtual font
// "v", whose VF file is the input. The file is read, its local fonts become
// base fonts (looked up as packets set them; "w" is the input again), the
// prescan records their characters and the page is interpreted and drawn
// with glyphs sized by code (no font file is read). Then the document is
// reloaded, its glyphs set aside and taken back, and drawn again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "VfDocument.h"
#include "fonts/VirtualFont.h"
#include "platform/TexFontFinder.h"
#include "session/DocumentSession.h"

namespace zerevuviv {
namespace {

// TeX Live's search: no PK files, the input as the VF file of "v" and "w".
class TInputFonts : public TTexFontFinder {
 public:
  explicit TInputFonts(std::string path) : path_(std::move(path)) {}
  std::string FindPk(const std::string&, int) override { return std::string(); }
  std::string FindVf(const std::string& name) override {
    return name == VfFuzzFontName || name == VfFuzzNestedName ? path_ : std::string();
  }

 private:
  std::string path_;
};

}  // namespace
}  // namespace zerevuviv

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zerevuviv;
  static const std::string dviPath = [] {
    const std::string path = ScratchPath("paper.dvi");
    WriteWholeFile(path, VfFuzzDocument());
    return path;
  }();
  static const std::string vfPath = ScratchPath("texlive/v.vf");
  WriteWholeFile(vfPath, data, size);

  // The reader on its own, as a test would call it.
  TVirtualFont font;
  (void)ReadVirtualFont(std::vector<std::uint8_t>(data, data + size), font);

  TViewerOptions options;
  options.Chinese = 0;
  options.ResX = options.ResY = 600;
  options.PkPathTemplate = ScratchDir() + "/PIXEL/DPI$d";
  TSilentPlatform platform;
  TInputFonts texFonts(vfPath);
  TDocumentSession session(platform, options, ScratchPath("zerevuviv.EXE"));
  session.Document().Settings.TexFonts = &texFonts;
  session.SetGlyphLoader([](TDviDocument& document) {
    SizeGlyphsByCode(document);
    return 0;
  });
  if (session.LoadDocument(dviPath) != 0) return 0;
  InterpretAndDrawAllPages(session.Document());
  if (session.Reload() != TReloadResult::Reloaded) return 0;
  InterpretAndDrawAllPages(session.Document());
  return 0;
}
