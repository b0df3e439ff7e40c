// A BMF picture: the input is the file a document's BMF= specials name, read
// as the renderer reads it while drawing the page in bands at a grey and at
// a full zoom (the header, then rows in plain, PackBits or delta records,
// with restarts for rows above the last one read).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "support/DviWriter.h"

namespace {

// One page placing the picture twice, at the origin and further down and
// right, so that bands cut it at different rows.
const std::string& DocumentPath() {
  static const std::string path = [] {
    using namespace zerevuviv;
    DviWriter w;
    w.Preamble();
    w.BeginPage({1});
    w.Special("BMF=fuzz.bmf").Right(400000).Down(900000).Special("BMF=fuzz.bmf");
    w.EndPage();
    w.Postamble();
    w.PostPost();
    const std::string dvi = ScratchPath("bmf/doc.dvi");
    WriteWholeFile(dvi, w.Bytes());
    return dvi;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zerevuviv;
  static const std::string picture = ScratchPath("bmf/fuzz.bmf");
  const std::string& document = DocumentPath();
  WriteWholeFile(picture, data, size);
  OpenAndDrawWithoutFonts(document);
  return 0;
}
