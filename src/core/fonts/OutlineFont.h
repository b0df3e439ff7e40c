// Reading Chinese outline font files: the one open file with its header,
// glyph index and code tree, the byte decoders of the three storage kinds,
// and the point reader that turns a glyph record's commands into pixel
// points (flattening cubic curves) for the scan converter.
//
// Every decoder step returns 0 or an outline_error code (OutlineFormat.h);
// nothing here throws to its caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "fonts/OutlineFormat.h"

namespace zerevuviv {

// A pixel position of a glyph: column x, row y from its top-left corner.
struct TPixelPoint {
  int x = 0, y = 0;
  bool operator==(const TPixelPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const TPixelPoint& other) const { return !(*this == other); }
};

// What the point reader gives next.
enum class TOutlineEvent { Point, ContourEnd, GlyphEnd };
struct TOutlineStep {
  TOutlineEvent event = TOutlineEvent::GlyphEnd;
  TPixelPoint point;  // with Point
};

// The decoded bytes of one glyph record.
class TOutlineByteSource {
 public:
  virtual ~TOutlineByteSource() = default;
  virtual int NextByte(std::uint8_t& byte) = 0;  // 0 or an error code
};

// The points of one glyph, contour by contour.
class TOutlinePointSource {
 public:
  virtual ~TOutlinePointSource() = default;
  virtual int NextPoint(TOutlineStep& step) = 0;  // 0 or an error code
};

// Segments used for a cubic curve with pixel control points p[0..3]: grows
// with the square root of the control polygon's largest second difference.
int CurveSegments(const TPixelPoint p[4]);
// One coordinate of the curve point at t / n (0 <= t <= n) by de Casteljau's
// construction in integers: every intermediate value is kept as a quotient
// rounded half up and its remainder.
int CurvePointCoordinate(int p0, int p1, int p2, int p3, int t, int n);

// Commands of a glyph record -> pixel points of a w x h glyph on a W x H
// design grid. Steps wrap around the grid, so every point lies inside the
// bitmap.
class TOutlinePointReader : public TOutlinePointSource {
 public:
  explicit TOutlinePointReader(TOutlineByteSource& bytes) : bytes_(bytes) {}
  void Begin(int designWidth, int designHeight, int width, int height);
  int NextPoint(TOutlineStep& step) override;

 private:
  enum class TMode { Commands, Polyline, Curve };
  int ReadPair(std::uint8_t& dx, std::uint8_t& dy);
  void Move(int dx, int dy);  // a step of the design position; updates the pixel position
  int ReadStep();             // ReadPair + Move
  int StartCurve();
  TPixelPoint CurvePoint(int t) const;

  TOutlineByteSource& bytes_;
  int designWidth_ = 1, designHeight_ = 1, width_ = 1, height_ = 1;
  int x_ = 0, y_ = 0;  // design position, 0 <= x_ < designWidth_
  TPixelPoint pixel_;
  TMode mode_ = TMode::Commands;
  TPixelPoint control_[4];
  int segments_ = 1, segment_ = 0;  // the curve yields segment_ = 1 .. segments_
};

// A kind-3 code tree can be walked: it has a node 1 and every node's next
// nodes are 0 or within 1..nodes.size().
bool ValidOutlineTree(const std::vector<TOutlineTreeNode>& nodes);

// A glyph record as read from its file: `length` bytes belong to it, of
// which `bytes` holds those the file has (fewer when the file ends inside it).
struct TOutlineRecord {
  int code = 0;
  std::uint16_t length = 0;
  std::vector<std::uint8_t> bytes;
};

// The one open outline font file. The glyph offsets live in the index the
// owner provides (the document's OutlineIndex); the reader grows it when it
// is too short for the file.
class TOutlineFont;

// Decodes one glyph record held in memory (key stream or code tree) into
// pixel points. Decoders only read the font and the record, so several
// threads may each decode records of one open font.
class TOutlineGlyphDecoder : public TOutlinePointSource {
 public:
  // The record must stay as it is while the decoder reads it.
  TOutlineGlyphDecoder(const TOutlineFont& font, const TOutlineRecord& record, int width, int height);
  TOutlineGlyphDecoder(const TOutlineGlyphDecoder&) = delete;
  TOutlineGlyphDecoder& operator=(const TOutlineGlyphDecoder&) = delete;

  int NextPoint(TOutlineStep& step) override { return points_.NextPoint(step); }

 private:
  struct TRecordBytes : TOutlineByteSource {
    TOutlineGlyphDecoder* decoder = nullptr;
    int NextByte(std::uint8_t& byte) override { return decoder->NextDecodedByte(byte); }
  };
  int ReadRawByte(std::uint8_t& byte);
  int NextDecodedByte(std::uint8_t& byte);
  int NextTreeByte(std::uint8_t& byte);

  const TOutlineKind kind_;
  const std::vector<TOutlineTreeNode>& tree_;
  const TOutlineRecord& record_;
  std::size_t position_ = 0;                // next byte of record_.bytes
  std::int32_t bytesLeft_;                  // of the record's length
  TKeyPosition key_;
  std::uint8_t bitByte_ = 0, bitMask_ = 0;  // kind 3: current raw byte, next bit (0: empty)
  TRecordBytes bytes_;
  TOutlinePointReader points_;
};

class TOutlineFont : public TOutlinePointSource {
 public:
  explicit TOutlineFont(std::vector<std::uint32_t>& index) : index_(index) {}
  TOutlineFont(const TOutlineFont&) = delete;
  TOutlineFont& operator=(const TOutlineFont&) = delete;

  // 0, 1 (cannot open or read) or 4 (not an outline font file this program
  // can hold: bad magic or kind, count below 1 or above 3760, a grid below
  // 1, a code tree without nodes or with a node outside it). Closes any
  // file open before; on failure none is open.
  int Open(const std::string& path);
  void Close();
  bool IsOpen() const { return reader_.IsOpen(); }
  const std::string& OpenedPath() const { return reader_.OpenedPath(); }

  TOutlineKind Kind() const { return kind_; }
  int Count() const { return count_; }
  int DesignWidth() const { return designWidth_; }
  int DesignHeight() const { return designHeight_; }
  const std::vector<TOutlineTreeNode>& Tree() const { return tree_; }
  std::uint32_t RecordOffset(int code) const;
  std::uint16_t RecordLength(int code) const;

  // Reads the record of glyph `code` (0 <= code < Count()) from the file:
  // as many of its bytes as the file holds. 0, or 1 when no file is open.
  int ReadRecord(int code, TOutlineRecord& record);

  // Starts glyph `code` (0 <= code < Count()) drawn at width x height
  // pixels: reads its record and resets the decoders. 0 or 1.
  int BeginGlyph(int code, int width, int height);
  int NextPoint(TOutlineStep& step) override;

 private:
  // Only the font loaders' storage moves a font, together with the index
  // the font was made with (see TFontLoaderScratch).
  friend struct TFontLoaderScratch;
  // Closes this font and takes the other's file and header; the glyph begun
  // on the other ends, and this font goes on reading its own index.
  TOutlineFont& operator=(TOutlineFont&& other) noexcept;

  int ReadHeader();

  std::vector<std::uint32_t>& index_;
  TByteReader reader_{TMessage("字库文件意外结束", "Unexpected end of font file")};
  TOutlineKind kind_ = TOutlineKind::KeyIndexed;  // while none is open: any
  int count_ = 0, designWidth_ = 1, designHeight_ = 1;
  std::uint16_t recordLength_ = 0;  // kind 2
  std::vector<TOutlineTreeNode> tree_;

  // The glyph begun by BeginGlyph.
  TOutlineRecord record_;
  std::unique_ptr<TOutlineGlyphDecoder> glyph_;
};

}  // namespace zerevuviv
