// Reads the text of a document's pages on any thread: the reader holds a
// copy of the open document made of what the page interpreter needs (the
// file's record and page table, the fonts' metrics without their bitmaps,
// page buffers of the prescan's sizes), with a file reader, page state and
// a silent messenger of its own. The copy is made on the document's
// thread; afterwards the reader never touches the document again, so the
// document may be reloaded or closed while the reader works.
#pragma once

#include <memory>
#include <optional>

#include "dvi/DviDocument.h"
#include "platform/QuietPlatform.h"
#include "text/FontText.h"
#include "text/TextPage.h"

namespace zerevuviv {

class TTextReader {
 public:
  TTextReader(const TDviDocument& document, std::shared_ptr<const TDocumentFontText> texts);
  TTextReader(const TTextReader&) = delete;
  TTextReader& operator=(const TTextReader&) = delete;

  int PageCount() const { return int(document_.File.PageCount); }
  // The text of page `index` (from 0); none when it cannot be read (the
  // file changed, a damaged page): nothing is shown.
  std::optional<TTextPage> Read(int index);

 private:
  TViewerOptions options_;
  // Shows nothing; a question (an invalid Chinese code) is answered "go on".
  TQuietPlatform platform_{TBoxAnswer::Yes};
  TMessenger messenger_;
  TDviDocument document_;
  std::shared_ptr<const TDocumentFontText> texts_;
};

// The metrics of `from` in `to`: everything but the glyph bitmaps and their
// scaled images, and the prescan's scratch maps.
void CopyFontMetrics(const TFontTables& from, TFontTables& to);

}  // namespace zerevuviv
