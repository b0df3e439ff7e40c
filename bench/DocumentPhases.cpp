// Time per phase of opening a document as the page view does (open,
// prescan, font loading, interpreting every page), and of unpacking every
// glyph of one PK file. Prints the median of several runs.
//
//   bench_DocumentPhases BOOK.dvi [FONT.PK] [RUNS]
//
// The fonts come from the default PK tree beside the programs (bin/PIXEL,
// or CCPKPATH); missing ones are made by makepk in the first run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/DocumentError.h"
#include "dvi/DocumentOpening.h"
#include "dvi/PageInterpreter.h"
#include "dvi/Prescan.h"
#include "fonts/FontLoading.h"
#include "fonts/PkFont.h"
#include "fonts/PkRaster.h"
#include "options/OptionParser.h"
#include "platform/FileAccess.h"
#include "platform/HeadlessPlatform.h"
#include "platform/MemoryDevice.h"
#include "render/PageRenderer.h"
#include "session/DocumentSession.h"
#include "session/ViewGeometry.h"

#include "Stopwatch.h"
#include "ViewerSettings.h"

using namespace zerevuviv;

namespace {

using bench::Clock;
using bench::Median;
using bench::Milliseconds;

// Unpacks every character packet of a PK file; returns the glyphs unpacked.
int UnpackEveryGlyph(const std::string& path, std::vector<std::uint8_t>& out) {
  TByteReader reader;
  if (!reader.Open(path)) return -1;
  int glyphs = 0;
  reader.Seek(2);
  reader.Skip(reader.ReadByte() + 16u);  // comment, ds, cs, hppp, vppp
  for (;;) {
    const std::uint8_t flag = reader.ReadByte();
    if (flag >= 240) {
      if (flag == 245) break;                                          // post
      if (flag <= 243) reader.Skip(reader.ReadUnsigned(flag - 239));   // xxx
      else if (flag == 244) reader.Skip(4);                            // yyy
      continue;
    }
    const std::optional<TPkPacket> packet = ReadPkPacketHeader(reader, flag);
    if (!packet) return -1;  // a packet over 65535 bytes: not a font the viewer loads
    const int width = packet->width, height = packet->height;
    if (width > 0 && height > 0 && width <= 8192 && height <= 8192) {
      out.resize(std::max(out.size(), GlyphBytes(width, height)));
      UnpackPkRaster(reader, std::uint16_t(packet->rasterLength), packet->dynF, packet->blackFirst, width, height,
                     out.data());
      ++glyphs;
    }
    reader.Seek(packet->rasterStart + packet->rasterLength);
  }
  return glyphs;
}

// The viewer's repaint: page 1 drawn again at zoom 0.2 with every glyph
// already scaled (the first draw scales them). Median of `runs` draws.
double RepaintCost(TViewerOptions& options, TPlatform& platform, const std::string& identity,
                   const std::string& dvi, int runs) {
  const double zoom = options.Zoom;
  options.Zoom = 0.2;
  TDocumentSession session(platform, options, identity);
  TDviDocument& document = session.Document();
  double result = -1;
  if (session.LoadDocument(dvi) == 0 && InterpretPage(document, 0) == 0) {
    const TPictureLayout layout = PictureLayout(document);
    TMemoryDevice device(int(layout.width), int(layout.height));
    TDrawParameters parameters;
    parameters.originX = layout.originX;
    parameters.originY = layout.originY;
    parameters.printMode = TPrintMode::Screen;
    parameters.rect = TViewRect{0, 0, int(layout.width), int(layout.height)};
    TPageRenderer renderer;
    renderer.DrawPage(document, device, parameters);
    std::vector<double> times;
    for (int run = 0; run < runs * 5; ++run) {
      const auto start = Clock::now();
      renderer.DrawPage(document, device, parameters);
      times.push_back(Milliseconds(start));
    }
    result = Median(times);
  }
  options.Zoom = zoom;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DOCUMENT.dvi [FONT.PK] [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string dvi = argv[1];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  THeadlessPlatform platform;
  TViewerOptions options;
  if (!bench::ReadViewerSettings(options)) return 2;
  const std::string identity = bench::BinIdentity();
  TMessenger messenger(platform, options);

  std::vector<double> open, prescan, fonts, interpret;
  int pages = 0;
  for (int run = 0; run < runs; ++run) {
    TDviDocument document(options, messenger, identity);
    auto start = Clock::now();
    if (OpenDocument(document, dvi)) return 1;
    open.push_back(Milliseconds(start));
    start = Clock::now();
    if (PrescanDocument(document)) return 1;
    prescan.push_back(Milliseconds(start));
    start = Clock::now();
    if (LoadFonts(document)) return 1;
    fonts.push_back(Milliseconds(start));
    start = Clock::now();
    for (int page = 0; page < document.File.PageCount; ++page)
      if (InterpretPage(document, page)) return 1;
    interpret.push_back(Milliseconds(start));
    pages = document.File.PageCount;
  }
  const double repaint = RepaintCost(options, platform, identity, dvi, runs);
  std::printf("document %s: %d pages, median of %d runs\n", dvi.c_str(), pages, runs);
  std::printf("  %-28s %9.3f ms\n", "open", Median(open));
  std::printf("  %-28s %9.3f ms\n", "prescan", Median(prescan));
  std::printf("  %-28s %9.3f ms\n", "load fonts", Median(fonts));
  std::printf("  %-28s %9.3f ms (%.3f ms per page)\n", "interpret every page", Median(interpret),
              Median(interpret) / std::max(pages, 1));
  std::printf("  %-28s %9.3f ms\n", "repaint page 1 at zoom 0.2", repaint);

  if (argc > 2) {
    std::vector<std::uint8_t> out;
    std::vector<double> unpack;
    int glyphs = 0;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      try {
        glyphs = UnpackEveryGlyph(argv[2], out);
      } catch (const TEndOfData&) {
        std::fprintf(stderr, "%s is truncated\n", argv[2]);
        return 1;
      }
      unpack.push_back(Milliseconds(start));
    }
    if (glyphs < 0) {
      std::fprintf(stderr, "cannot open %s\n", argv[2]);
      return 1;
    }
    std::printf("PK file %s: %d glyphs\n", argv[2], glyphs);
    std::printf("  %-28s %9.3f ms (%.2f us per glyph)\n", "unpack every glyph", Median(unpack),
                1000 * Median(unpack) / std::max(glyphs, 1));
  }
  return 0;
}
