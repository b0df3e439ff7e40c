/*
 * Connects TeX Live's SyncTeX parser to the program's pages and pixels. Open checks that a file
 * exists, lets the parser read it and hands the scanner to an object whose destructor frees it.
 * The constructor works out one scale per axis; View uses it to turn the parser's big points into
 * pixels, Edit to go the other way. Loading, queries and freeing run under TQuietStandardOutput.
 */
#include "sync/SyncTexFile.h"

#include <fcntl.h>
#include <synctex_parser.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "sync/SourcePaths.h"

namespace zerevuviv {

namespace {

// Scaled points per inch.
constexpr double SpPerInch = 72.27 * 65536;

std::string WithoutExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot in a directory name or at the start of the file name begins no extension: /a.b/doc and
  // /x/.doc stay whole. Without a slash, slash + 1 wraps to 0, so a bare .doc is covered too.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) return path;
  return path.substr(0, dot);
}

// DVI units per scaled point: 1 for TeX's own num/den.
double DviUnitsPerSp(const TDviFile& file) {
  if (file.Num == 0 || file.Den == 0) return 1;
  // A DVI unit is num/den times 1e-7 metres. TeX's 25400000/473628672 gives about 5.36e-9 metres,
  // the length of a scaled point, so the result is 1.
  const double metresPerUnit = double(file.Num) / double(file.Den) * 1e-7;
  return 0.0254 / SpPerInch / metresPerUnit;
}

// TeX Live's parser prints remarks about the file ("Negative width") on
// standard output, where zerevuviv-render writes its answers: while it
// works, standard output goes nowhere.
class TQuietStandardOutput {
 public:
  TQuietStandardOutput() {
    // Text already buffered belongs to the real output; flushed later, it would go to /dev/null.
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only when the old descriptor was saved, since it could not be put back otherwise.
    // Descriptor 1 belongs to the whole process, so what other threads print meanwhile is dropped
    // too.
    if (saved_ >= 0 && nowhere >= 0) dup2(nowhere, STDOUT_FILENO);
    if (nowhere >= 0) close(nowhere);
  }
  ~TQuietStandardOutput() {
    // The parser's buffered remarks must leave before the real output returns, or they would
    // appear in it.
    std::fflush(stdout);
    if (saved_ < 0) return;
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  TQuietStandardOutput(const TQuietStandardOutput&) = delete;
  TQuietStandardOutput& operator=(const TQuietStandardOutput&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::string TSyncTexFile::PathBeside(const std::string& documentPath, TFileStamp* stamp) {
  const std::string stem = WithoutExtension(documentPath);
  std::string best;
  TFileStamp bestStamp;
  for (const char* suffix : {".synctex.gz", ".synctex"}) {
    TFileStamp found;
    const std::string name = stem + suffix;
    if (!ReadFileStamp(name, found)) continue;
    // Seconds are compared before nanoseconds; on equal stamps the .synctex.gz name, tried first,
    // stays.
    if (best.empty() || std::make_pair(found.mtimeSeconds, found.mtimeNanoseconds) >
                             std::make_pair(bestStamp.mtimeSeconds, bestStamp.mtimeNanoseconds)) {
      best = name;
      bestStamp = found;
    }
  }
  if (stamp) *stamp = bestStamp;
  return best;
}

std::unique_ptr<TSyncTexFile> TSyncTexFile::Open(const std::string& documentPath, const TDviFile& file) {
  // The parser looks for the file itself; asked only when one is there, it
  // says nothing about a document without one.
  if (PathBeside(documentPath).empty()) return nullptr;
  const TQuietStandardOutput quiet;
  synctex_scanner_p scanner = synctex_scanner_new_with_output_file(documentPath.c_str(), nullptr, 1);
  if (scanner == nullptr) return nullptr;
  return std::unique_ptr<TSyncTexFile>(new TSyncTexFile(scanner, DocumentDirectory(documentPath), file));
}

TSyncTexFile::TSyncTexFile(synctex_scanner_t* scanner, const std::string& directory, const TDviFile& file)
    : scanner_(scanner), directory_(directory) {
  // The parser gives page coordinates in big points from the page's top
  // left corner: the scaled points TeX wrote times its unit, plus the
  // offset of the DVI origin (an inch).
  const double bpPerSp = double(synctex_scanner_magnification(scanner_));
  offsetX_ = synctex_scanner_x_offset(scanner_);
  offsetY_ = synctex_scanner_y_offset(scanner_);
  // DVI units per scaled point divided by big points per scaled point leaves DVI units per big
  // point. A magnification that is not positive gives scale 0, for which Edit returns nothing.
  const double dviPerBp = bpPerSp > 0 ? DviUnitsPerSp(file) / bpPerSp : 0;
  pixelsPerBpX_ = dviPerBp * file.PixelsPerUnitX;
  pixelsPerBpY_ = dviPerBp * file.PixelsPerUnitY;
}

TSyncTexFile::~TSyncTexFile() {
  const TQuietStandardOutput quiet;
  synctex_scanner_free(scanner_);
}

std::string TSyncTexFile::InputNameFor(const std::string& source) const {
  // Two bases are in play: a relative `source` starts at the program's working directory, a
  // recorded name at the document's. The recorded spelling is returned for the parser's query, or
  // `source` itself when none matches.
  const std::string wanted = AbsoluteSourcePath(source, WorkingDirectory());
  for (synctex_node_p input = synctex_scanner_input(scanner_); input != nullptr; input = synctex_node_sibling(input)) {
    const char* name = synctex_scanner_get_name(scanner_, synctex_node_tag(input));
    if (name != nullptr && AbsoluteSourcePath(name, directory_) == wanted) return name;
  }
  return source;
}

std::vector<TPageBox> TSyncTexFile::View(const std::string& source, int line, int column) const {
  std::vector<TPageBox> boxes;
  const TQuietStandardOutput quiet;
  const std::string name = InputNameFor(source);
  if (synctex_display_query(scanner_, name.c_str(), line, column, -1) <= 0) return boxes;
  while (synctex_node_p node = synctex_scanner_next_result(scanner_)) {
    const float left = synctex_node_box_visible_h(node);
    const float right = left + synctex_node_box_visible_width(node);
    const float top = synctex_node_box_visible_v(node) - synctex_node_box_visible_height(node);
    const float bottom = synctex_node_box_visible_v(node) + synctex_node_box_visible_depth(node);
    // Outward to whole pixels, so that the box holds every point of it.
    const double x0 = std::floor(PixelX(std::min(left, right))), x1 = std::ceil(PixelX(std::max(left, right)));
    // An extent from 10.3 to 20.2 becomes 10 to 21, a height of 11. min and max keep the size from
    // going negative when the parser's edges come in reverse order.
    const double y0 = std::floor(PixelY(std::min(top, bottom))), y1 = std::ceil(PixelY(std::max(top, bottom)));
    // The parser counts pages from 1.
    boxes.push_back(TPageBox{synctex_node_page(node) - 1, std::int32_t(x0), std::int32_t(y0), std::int32_t(x1 - x0),
                             std::int32_t(y1 - y0)});
  }
  return boxes;
}

std::optional<TSourceLocation> TSyncTexFile::Edit(int page, double x, double y) const {
  if (pixelsPerBpX_ <= 0 || pixelsPerBpY_ <= 0) return std::nullopt;
  // The inverse of PixelX and PixelY: with 4 pixels per big point and an offset of 72, x 400
  // becomes 172. The check above keeps the divisors positive.
  const float h = float(x / pixelsPerBpX_ + offsetX_), v = float(y / pixelsPerBpY_ + offsetY_);
  const TQuietStandardOutput quiet;
  if (synctex_edit_query(scanner_, page + 1, h, v) <= 0) return std::nullopt;
  // Takes the parser's first result alone.
  synctex_node_p node = synctex_scanner_next_result(scanner_);
  if (node == nullptr) return std::nullopt;
  const char* name = synctex_scanner_get_name(scanner_, synctex_node_tag(node));
  if (name == nullptr || synctex_node_line(node) <= 0) return std::nullopt;
  return TSourceLocation{AbsoluteSourcePath(name, directory_), synctex_node_line(node), synctex_node_column(node)};
}

}  // namespace zerevuviv
