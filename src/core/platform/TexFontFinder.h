// TeX Live's own font search (kpathsea): the PK files that mktexpk, xdvi and
// dvips left in its trees, the virtual fonts, and the files a Type 1 font is
// drawn from. It never makes a font.
#pragma once

#include <string>
#include <vector>

namespace zerevuviv {

// The other files of TeX Live's font trees, by kpathsea's kind.
enum class TTexFileKind {
  FontMap,         // dvips's map files: psfonts.map
  Encoding,        // .enc files
  TypeOne,         // .pfb and .pfa files
  MetafontSource,  // .mf files (never made by mktexmf)
  Tfm,             // .tfm files (never made by mktextfm)
  GlyphList,       // the glyph lists beside the map files: glyphlist.txt
  SubfontScheme,   // subfont definitions: Unicode.sfd
  PsHeader,        // dvips's prologues and header files: tex.pro, pstricks.pro
};

class TTexFontFinder {
 public:
  virtual ~TTexFontFinder() = default;
  // The PK file of font `name` at exactly `dpi`; empty when TeX Live has none.
  virtual std::string FindPk(const std::string& name, int dpi) = 0;
  // The VF file of font `name`; empty when there is none.
  virtual std::string FindVf(const std::string& name) = 0;
  // The file `name` (with its suffix) of `kind`; empty when there is none.
  // A finder of PK and VF files alone finds none.
  virtual std::string FindFile(const std::string& name, TTexFileKind kind) {
    (void)name;
    (void)kind;
    return std::string();
  }
  // The roots of the TeX trees (TEXMFDIST, TEXMFMAIN, TEXMFLOCAL, ...) that exist.
  virtual std::vector<std::string> TexTrees() { return {}; }
};

// kpathsea's search, one per process, with generation switched off. Its
// calls are serialised: kpathsea keeps global state. A name holding one of
// "/ $ ~ { } ! , ;" (which kpathsea would expand or take as a path) is not
// looked up, and a file found outside the format's search path is not taken.
TTexFontFinder& KpathseaFonts();

// Whether `path` lies in a directory of kpathsea's `searchPath` (elements
// separated by ":", "!!" in front, "//" for every directory below, "." the
// working directory), with no ".." in it.
bool LiesInSearchPath(const std::string& path, const std::string& searchPath);

}  // namespace zerevuviv
