/*
 * Takes one input file through the session's open, interpret and draw steps without a window or a
 * font file. OpenAndDrawWithoutFonts puts SizeGlyphsByCode in as the glyph loader, loads the
 * document, has each page interpreted and drawn at two zooms into memory, and then queries links
 * and source places if the document is still open. The files written on the way go through one
 * scratch directory per process. A rejected input simply ends the run, while a failure to create
 * the directory or write a file aborts the process.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "dvi/PageInterpreter.h"
#include "platform/MemoryDevice.h"
#include "render/PageRenderer.h"
#include "session/DocumentSession.h"

namespace zerevuviv {

namespace {

bool ShowsBoxes() {
  // Read once and kept, so setting the variable later in the run has no effect.
  static const bool shows = std::getenv("ZEREVUVIV_FUZZ_SHOW") != nullptr;
  return shows;
}

// TMPDIR when set, else memory: a target rewrites its input file on every
// run, which costs milliseconds on a disk file system.
std::string BaseDir() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; taken as it is, it would put the directory directly under
  // "/".
  if (tmp != nullptr && *tmp != '\0') return tmp;
  return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

class TScratchDir {
 public:
  TScratchDir() {
    std::string pattern = BaseDir() + "/zerevuviv-fuzz-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so path_ is set only afterwards, from the
    // finished name.
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~TScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

TBoxAnswer TSilentPlatform::MessageBox(const std::string& text, const std::string& caption, TBoxIcon,
                                       TBoxButtons buttons) {
  // Only yes/no boxes use up a turn; other boxes get Ok and leave nextYes_ alone. A new platform
  // object starts with yes again, which keeps the answers for one input repeatable.
  TBoxAnswer answer = TBoxAnswer::Ok;
  if (buttons == TBoxButtons::YesNo) {
    answer = nextYes_ ? TBoxAnswer::Yes : TBoxAnswer::No;
    nextYes_ = !nextYes_;
  }
  if (ShowsBoxes()) std::fprintf(stderr, "box: %s: %s\n", caption.c_str(), text.c_str());
  return answer;
}

int TSilentPlatform::StartProgram(const std::vector<std::string>&) { return 2; }

const std::string& ScratchDir() {
  // The destructor runs at a normal exit but not after std::abort, which leaves the directory in
  // place.
  static const TScratchDir dir;
  return dir.Path();
}

std::string ScratchPath(const std::string& name) {
  const std::string path = ScratchDir() + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return path;
}

void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // With size 0 fwrite is skipped, so `data` may be null then.
  const bool written = file != nullptr && (size == 0 || std::fwrite(data, 1, size, file) == size);
  // fclose runs even after a short write, and its result counts because buffered bytes may reach
  // the disk only there.
  if (file == nullptr || std::fclose(file) != 0 || !written) {
    std::perror(path.c_str());
    std::abort();
  }
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteWholeFile(path, bytes.data(), bytes.size());
}

void SizeGlyphsByCode(TDviDocument& document) {
  for (TPkGlyph& glyph : document.Fonts.PkGlyphs.glyphs) {
    // Code 65 gives width 1, height 11, hoff -2, voff 8 and advance 120000.
    const int code = glyph.code;
    glyph.width = std::uint16_t(1 + code % 13);
    glyph.height = std::uint16_t(1 + code % 11);
    glyph.hoff = std::int16_t(code % 5 - 2);
    glyph.voff = std::int16_t(glyph.height - 1 - code % 3);
    glyph.advance = (code % 7 + 1) * 40000;
    // Stripes, with the padding bits of every row clear as a loaded glyph has them.
    glyph.bitmap.assign(GlyphBytes(glyph.width, glyph.height), 0);
    const std::size_t rowBytes = GlyphRowBytes(glyph.width);
    for (std::size_t i = 0; i < glyph.bitmap.size(); ++i) glyph.bitmap[i] = std::uint8_t(0x5A ^ (code + i));
    const int padding = int(rowBytes * 8) - glyph.width;
    for (std::size_t row = 0; row < glyph.height; ++row) {
      // Clears the low bits of the row's last byte: 3 padding bits give the mask 0xF8.
      glyph.bitmap[row * rowBytes + rowBytes - 1] &= std::uint8_t(0xFF << padding);
    }
  }
}

namespace {

constexpr int ImageWidth = 160, ImageHeight = 120;  // view pixels
constexpr int ImageOrigin = 12;                     // the margins at the zoom, view pixels

void DrawAtZoom(TDviDocument& document, TPageRenderer& renderer, double zoom) {
  // Glyphs scaled for one zoom must not be used at another, so they go before the zoom changes.
  if (document.options.Zoom != zoom) {
    FreeScaledGlyphs(document);
    document.options.Zoom = zoom;
  }
  TMemoryDevice image(ImageWidth, ImageHeight);
  TDrawParameters parameters;
  parameters.originX = parameters.originY = ImageOrigin;
  parameters.rect = TViewRect{0, 0, ImageWidth, ImageHeight};
  renderer.DrawPage(document, image, parameters);
}

}  // namespace

void InterpretAndDrawAllPages(TDviDocument& document) {
  TPageRenderer renderer;
  // IsOpen is tested before each page because a step of the previous one may have closed the
  // document.
  for (int page = 0; document.IsOpen && page < int(document.File.PageCount); ++page) {
    if (InterpretPage(document, page) != 0) return;
    DrawAtZoom(document, renderer, 0.2);
    DrawAtZoom(document, renderer, 1.0);
  }
}

void OpenAndDrawWithoutFonts(const std::string& path) {
  TViewerOptions options;
  TSilentPlatform platform;
  TDocumentSession session(platform, options, ScratchPath("zerevuviv.EXE"));
  // The loader has to be in place before LoadDocument.
  session.SetGlyphLoader([](TDviDocument& document) {
    SizeGlyphsByCode(document);
    return 0;
  });
  if (session.LoadDocument(path) != 0) return;
  InterpretAndDrawAllPages(session.Document());
  // The searches in the pages' links, destinations and source specials.
  if (!session.DocOpen()) return;
  for (const TPageLink& link : session.LinksOf(0)) session.FindDestination(link.destination);
  session.SourceAt(0, 100, 100);
  session.PlacesOf(TSourceLocation{"paper.tex", 12, 0});
}

}  // namespace zerevuviv
