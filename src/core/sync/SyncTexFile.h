// The SyncTeX file that `latex -synctex=1` writes beside a document
// (DOC.synctex.gz or DOC.synctex), read with TeX Live's parser: where a
// source line was set (forward search) and which source line set a point of
// a page (inverse search). Pages count from 0, positions are font pixels
// from the DVI origin, as the display list's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/DviFile.h"
#include "platform/FileAccess.h"
#include "sync/SourceLocation.h"

struct synctex_scanner_t;

namespace zerevuviv {

class TSyncTexFile {
 public:
  // The SyncTeX file beside `documentPath`: the newer of the two names when
  // both exist. Null when there is none or it does not parse.
  static std::unique_ptr<TSyncTexFile> Open(const std::string& documentPath, const TDviFile& file);
  // The name the file would have and its stamp now; an empty name when none is there.
  static std::string PathBeside(const std::string& documentPath, TFileStamp* stamp = nullptr);
  ~TSyncTexFile();
  TSyncTexFile(const TSyncTexFile&) = delete;
  TSyncTexFile& operator=(const TSyncTexFile&) = delete;

  // The boxes that line `line` (column `column`, 0 for the whole line) of
  // `source` set; `source` absolute or as TeX named it.
  std::vector<TPageBox> View(const std::string& source, int line, int column) const;
  // The source line that set the point (x, y) of page `page`.
  std::optional<TSourceLocation> Edit(int page, double x, double y) const;

 private:
  TSyncTexFile(synctex_scanner_t* scanner, const std::string& directory, const TDviFile& file);
  // The input name the file holds for `source`: the one naming the same file.
  std::string InputNameFor(const std::string& source) const;
  double PixelX(float bp) const { return (double(bp) - offsetX_) * pixelsPerBpX_; }
  double PixelY(float bp) const { return (double(bp) - offsetY_) * pixelsPerBpY_; }

  synctex_scanner_t* scanner_;
  std::string directory_;  // the document's: where relative input names start
  double offsetX_ = 72, offsetY_ = 72;  // big points of the page's corner before the DVI origin
  double pixelsPerBpX_ = 0, pixelsPerBpY_ = 0;
};

}  // namespace zerevuviv
