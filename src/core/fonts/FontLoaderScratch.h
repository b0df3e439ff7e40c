// The font loaders' working storage: the glyph buffer and the glyph memory
// taken, the PK file reader, the open outline font file with its
// index and the scan converter's crossing lists. A fresh one is the storage
// of a closed document: every file closed, every buffer freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "fonts/OutlineFont.h"

namespace zerevuviv {

struct TFontLoaderScratch {
  TFontLoaderScratch() = default;
  TFontLoaderScratch(const TFontLoaderScratch&) = delete;
  TFontLoaderScratch& operator=(const TFontLoaderScratch&) = delete;
  // Member by member: OutlineIndex takes the other's offsets before
  // OutlineFont takes its file, and the font stays bound to this scratch's
  // own index. No copy and no move construction: a new scratch would bind
  // its font to the other's index.
  TFontLoaderScratch& operator=(TFontLoaderScratch&&) = default;

  std::string ExpandedPkTemplate;
  std::vector<std::uint8_t> GlyphBuffer;
  std::size_t GlyphBufferSize = 8192;
  std::size_t GlyphMemory = 0;  // bytes of glyph bitmaps made since the document was opened
  bool GeneratorRun = false;
  TByteReader PkReader{TMessage("PK文件意外结束", "Unexpected end of PK file")};
  std::vector<std::uint8_t> OutlineWorkArea;  // crossing lists of the outline scan converter
  std::vector<std::uint32_t> OutlineIndex;    // glyph offsets of the open outline font file
  TOutlineFont OutlineFont{OutlineIndex};     // the one open outline font file
};

}  // namespace zerevuviv
