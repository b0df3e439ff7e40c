/*
 * Opens an outline font file and turns its glyph records into pixel points. Opening reads the
 * header and, where the kind has them, the offset index and code tree; beginning a glyph loads its
 * record into memory and builds a decoder over it. Each request for a point then pulls decoded
 * bytes one at a time through the key stream or the tree, and the point reader interprets them as
 * commands. The decoder keeps references to the tree and the record, so it must be dropped before
 * either changes.
 */
#include "fonts/OutlineFont.h"

#include <algorithm>
#include <cstdlib>

namespace zerevuviv {

namespace {

constexpr int MaxSecondDifference = 32767;  // 16-bit, as the segment count is computed
constexpr int MaxRootIterations = 64;       // the integer square root converges in far fewer

// The sign matters: a field of 0x8000 or more becomes negative, so the header's tests for values
// below 1 reject such a grid.
int LittleEndian16(const std::uint8_t* p) { return std::int16_t(p[0] | (p[1] << 8)); }
std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The integer square root rounded up, by Newton's iteration from (d + 1) / 2.
int CeilingRoot(int d) {
  // d must be at least 1, since 0 would start s at 0 and divide by it. For d = 9, s goes from 5 to
  // 3 and stays there.
  int s = (d + 1) / 2;
  for (int k = 0; k < MaxRootIterations; ++k) {
    const int next = (d / s + s + 1) / 2;
    if (next == s) break;
    s = next;
  }
  return s;
}

}  // namespace

int CurveSegments(const TPixelPoint p[4]) {
  auto second = [&](int a, int b, int c) { return std::abs(a - 2 * b + c); };
  const int d2 = std::max({second(p[0].x, p[1].x, p[2].x), second(p[1].x, p[2].x, p[3].x),
                           second(p[0].y, p[1].y, p[2].y), second(p[1].y, p[2].y, p[3].y)});
  // A largest difference of 6 gives d = 9 and so 3 + 1 = 4 segments; evenly spaced control points
  // give 0 and a single straight segment.
  const int d = (3 * std::min(d2, MaxSecondDifference) + 1) / 2;
  if (d <= 1) return 1;
  return CeilingRoot(d) + 1;
}

int CurvePointCoordinate(int p0, int p1, int p2, int p3, int t, int n) {
  // Both ends are returned exactly, so a curve joins its neighbours without a rounding gap.
  if (t <= 0) return p0;
  if (t >= n) return p3;
  const std::int32_t a = n - t, b = t, half = (n + 1) / 2;
  std::int32_t q[3], r[3];
  const int p[4] = {p0, p1, p2, p3};
  for (int k = 0; k < 3; ++k) {
    const std::int32_t v = a * p[k] + b * p[k + 1];
    q[k] = (v + half) / n;
    // The remainder may be negative: with n = 2, v = 3 gives q = 2 and r = -1, and 2 * 2 - 1
    // restores 3.
    r[k] = v - q[k] * n;
  }
  // Each level combines neighbours, carrying their remainders along.
  for (int level = 2; level >= 1; --level) {
    for (int k = 0; k < level; ++k) {
      const std::int32_t v = a * q[k] + b * q[k + 1] + (a * r[k] + b * r[k + 1] + half) / n;
      // Overwriting in place works because k rises: the next pair starts at q[k + 1], which is
      // still the value of the previous level.
      q[k] = (v + half) / n;
      r[k] = v - q[k] * n;
    }
  }
  return q[0];
}

// --- point reader -------------------------------------------------------------

void TOutlinePointReader::Begin(int designWidth, int designHeight, int width, int height) {
  // Move divides by the design size, so it must not be 0.
  designWidth_ = std::max(designWidth, 1);
  designHeight_ = std::max(designHeight, 1);
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  x_ = y_ = 0;
  pixel_ = TPixelPoint();
  mode_ = TMode::Commands;
  segments_ = 1;
  segment_ = 0;
}

int TOutlinePointReader::ReadPair(std::uint8_t& dx, std::uint8_t& dy) {
  if (int e = bytes_.NextByte(dx)) return e;
  return bytes_.NextByte(dy);
}

void TOutlinePointReader::Move(int dx, int dy) {
  // A step below the grid size wraps with one subtraction; larger ones
  // (damaged files) are reduced the same way, so the point stays inside.
  x_ = (x_ + dx) % designWidth_;
  y_ = (y_ + dy) % designHeight_;
  pixel_.x = int(std::int64_t(x_) * width_ / designWidth_);
  pixel_.y = int(std::int64_t(y_) * height_ / designHeight_);
}

int TOutlinePointReader::ReadStep() {
  std::uint8_t dx = 0, dy = 0;
  if (int e = ReadPair(dx, dy)) return e;
  Move(dx, dy);
  return 0;
}

int TOutlinePointReader::StartCurve() {
  // The curve starts at the current position, so only three points are read. Their steps leave the
  // design position on the last one, where the next command continues.
  control_[0] = pixel_;
  for (int k = 1; k <= 3; ++k) {
    if (int e = ReadStep()) return e;
    control_[k] = pixel_;
  }
  segments_ = CurveSegments(control_);
  segment_ = 0;
  mode_ = TMode::Curve;
  return 0;
}

TPixelPoint TOutlinePointReader::CurvePoint(int t) const {
  const TPixelPoint* c = control_;
  return TPixelPoint{CurvePointCoordinate(c[0].x, c[1].x, c[2].x, c[3].x, t, segments_),
                     CurvePointCoordinate(c[0].y, c[1].y, c[2].y, c[3].y, t, segments_)};
}

// Each call yields one point, one contour end or the glyph end; polylines and
// curves are resumed where the previous call left them.
int TOutlinePointReader::NextPoint(TOutlineStep& step) {
  for (;;) {
    if (mode_ == TMode::Curve) {
      // Counting before use skips t = 0, the starting point; the last call has t = segments_ and
      // yields the end point exactly.
      ++segment_;
      if (segment_ >= segments_) mode_ = TMode::Commands;
      step.event = TOutlineEvent::Point;
      step.point = CurvePoint(segment_);
      return 0;
    }
    if (mode_ == TMode::Polyline) {
      std::uint8_t dx = 0, dy = 0;
      if (int e = ReadPair(dx, dy)) return e;
      // A zero pair ends the run and is not itself a point.
      if (dx == 0 && dy == 0) {
        mode_ = TMode::Commands;
        continue;
      }
      Move(dx, dy);
      step.event = TOutlineEvent::Point;
      step.point = pixel_;
      return 0;
    }
    std::uint8_t command = 0;
    if (int e = bytes_.NextByte(command)) return e;
    switch (command) {
      case outline_cmd::Absolute:
        // Starting from the origin turns the step that follows into a position on the grid.
        x_ = y_ = 0;
        [[fallthrough]];
      case outline_cmd::Step:
        if (int e = ReadStep()) return e;
        step.event = TOutlineEvent::Point;
        step.point = pixel_;
        return 0;
      case outline_cmd::Polyline:
        mode_ = TMode::Polyline;
        continue;
      case outline_cmd::Curve:
        if (int e = StartCurve()) return e;
        continue;
      case outline_cmd::EndContour:
        // The position is kept, so a relative step after this still counts from the last point.
        step.event = TOutlineEvent::ContourEnd;
        return 0;
      case outline_cmd::EndGlyph:
        step.event = TOutlineEvent::GlyphEnd;
        return 0;
      default:
        return outline_error::Command;
    }
  }
}

// --- the open file --------------------------------------------------------------

bool ValidOutlineTree(const std::vector<TOutlineTreeNode>& nodes) {
  if (nodes.empty()) return false;
  // Node numbers start at 1, so a number equal to the size is the last node; 0 marks a decoded
  // value.
  for (const TOutlineTreeNode& node : nodes)
    for (std::uint8_t next : node.next)
      if (next > nodes.size()) return false;
  return true;
}

int TOutlineFont::Open(const std::string& path) {
  Close();
  if (!reader_.Open(path)) return outline_error::File;
  int e = 0;
  try {
    e = ReadHeader();
  } catch (const TEndOfData&) {
    e = outline_error::File;
  }
  // A failure may come after the count or tree was filled; closing drops them along with the file.
  if (e != 0) Close();
  return e;
}

int TOutlineFont::ReadHeader() {
  std::uint8_t header[OutlineHeaderBytes];
  reader_.Read(header, sizeof header);
  // The range is inclusive: first 1 and last 94 make 94 glyphs.
  count_ = LittleEndian16(header + 6) - LittleEndian16(header + 4) + 1;
  designWidth_ = LittleEndian16(header + 8);
  designHeight_ = LittleEndian16(header + 10);
  if (header[0] != OutlineMagic || header[1] != OutlineMagic || header[2] < 1 || header[2] > 3 || header[3] != 0 ||
      count_ < 1 || designWidth_ < 1 || designHeight_ < 1)
    return outline_error::Header;
  kind_ = TOutlineKind(header[2]);
  // No slot holds more characters, and the offsets must fit the index.
  if (count_ > OutlineMaxCharacters) return outline_error::Header;
  if (kind_ == TOutlineKind::KeyFixed) {
    std::uint8_t length[2];
    reader_.Read(length, 2);
    recordLength_ = std::uint16_t(length[0] | length[1] << 8);
    return 0;
  }
  if (index_.size() < std::size_t(count_) + 1) index_.resize(OutlineIndexCapacity);
  // One offset more than there are glyphs is read, because a record's length is the distance to
  // the next offset.
  for (int c = 0; c <= count_; ++c) {
    std::uint8_t offset[4];
    reader_.Read(offset, 4);
    index_[std::size_t(c)] = LittleEndian32(offset);
  }
  if (kind_ != TOutlineKind::TreeIndexed) return 0;
  std::uint8_t treeHeader[4];
  reader_.Read(treeHeader, 4);
  tree_.assign(treeHeader[0], TOutlineTreeNode());
  for (TOutlineTreeNode& node : tree_) {
    std::uint8_t bytes[4];
    reader_.Read(bytes, 4);
    node.value = {{bytes[0], bytes[1]}};
    node.next = {{bytes[2], bytes[3]}};
  }
  return ValidOutlineTree(tree_) ? 0 : outline_error::Header;
}

void TOutlineFont::Close() {
  // The decoder refers to tree_, so it goes before the tree is cleared.
  glyph_.reset();
  reader_.Close();
  kind_ = TOutlineKind::KeyIndexed;
  count_ = 0;
  tree_.clear();
}

TOutlineFont& TOutlineFont::operator=(TOutlineFont&& other) noexcept {
  if (this == &other) return *this;
  Close();
  other.glyph_.reset();
  // index_ is a reference and cannot be moved here; the caller must bring the offsets over for
  // indexed kinds.
  reader_ = std::move(other.reader_);
  kind_ = other.kind_;
  count_ = other.count_;
  designWidth_ = other.designWidth_;
  designHeight_ = other.designHeight_;
  recordLength_ = other.recordLength_;
  tree_ = std::move(other.tree_);
  other.Close();
  return *this;
}

std::uint32_t TOutlineFont::RecordOffset(int code) const {
  if (kind_ == TOutlineKind::KeyFixed)
    return OutlineKind2RecordsStart + std::uint32_t(recordLength_) * std::uint32_t(code);
  return index_[std::size_t(code)];
}

std::uint16_t TOutlineFont::RecordLength(int code) const {
  if (kind_ == TOutlineKind::KeyFixed) return recordLength_;
  // Offsets 1000 and 1040 give 40 bytes; the difference is kept modulo 65536.
  return std::uint16_t(index_[std::size_t(code) + 1] - index_[std::size_t(code)]);
}

int TOutlineFont::ReadRecord(int code, TOutlineRecord& record) {
  record.code = code;
  record.length = RecordLength(code);
  record.bytes.clear();
  if (!IsOpen()) return outline_error::File;
  const std::int64_t offset = RecordOffset(code);
  // At offset 1000 with length 40, a file of 1020 bytes supplies 20. The record keeps length 40,
  // so the decoder can tell a short file from a finished record.
  const std::int64_t available = std::max<std::int64_t>(0, std::min<std::int64_t>(record.length, reader_.FileLength() - offset));
  record.bytes.resize(std::size_t(available));
  try {
    reader_.Seek(offset);
    reader_.Read(record.bytes.data(), record.bytes.size());
  } catch (const TEndOfData&) {
    // The file became shorter than it was: what was read stands, the rest is its end.
    record.bytes.resize(std::size_t(std::max<std::int64_t>(0, reader_.Position() - offset)));
  }
  return 0;
}

int TOutlineFont::BeginGlyph(int code, int width, int height) {
  // The old decoder reads record_, which is about to be refilled.
  glyph_.reset();
  if (!IsOpen() || code < 0 || code >= count_) return outline_error::File;
  if (int e = ReadRecord(code, record_)) return e;
  glyph_ = std::make_unique<TOutlineGlyphDecoder>(*this, record_, width, height);
  return 0;
}

int TOutlineFont::NextPoint(TOutlineStep& step) {
  if (!glyph_) return outline_error::File;
  return glyph_->NextPoint(step);
}

// --- decoding a record in memory ------------------------------------------------

TOutlineGlyphDecoder::TOutlineGlyphDecoder(const TOutlineFont& font, const TOutlineRecord& record, int width,
                                           int height)
    : kind_(font.Kind()),
      tree_(font.Tree()),
      record_(record),
      bytesLeft_(record.length),
      key_(TKeyPosition::Start(record.code)),
      points_(bytes_) {
  // Bytes are fetched through this pointer, so it must be set before the first point is requested;
  // it also ties the decoder to its address.
  bytes_.decoder = this;
  points_.Begin(font.DesignWidth(), font.DesignHeight(), width, height);
}

int TOutlineGlyphDecoder::ReadRawByte(std::uint8_t& byte) {
  if (--bytesLeft_ < 0) {
    // Staying at 0 makes further calls report the same error instead of counting down without end.
    bytesLeft_ = 0;
    return outline_error::RecordEnd;
  }
  if (position_ >= record_.bytes.size()) return outline_error::File;  // the file ends inside the record
  byte = record_.bytes[position_++];
  return 0;
}

int TOutlineGlyphDecoder::NextDecodedByte(std::uint8_t& byte) {
  if (kind_ == TOutlineKind::TreeIndexed) return NextTreeByte(byte);
  std::uint8_t raw = 0;
  if (int e = ReadRawByte(raw)) return e;
  byte = DecodeKeyByte(raw, key_);
  // The key moves once per byte read, keeping it in step with the record.
  key_.Advance();
  return 0;
}

// Walks the tree from node 1, one bit per step, most significant bit of each
// raw byte first; the open check guarantees every node reached exists.
int TOutlineGlyphDecoder::NextTreeByte(std::uint8_t& byte) {
  int node = 1;
  for (;;) {
    // Unused bits survive between calls, so one raw byte can finish one decoded byte and begin the
    // next.
    if (bitMask_ == 0) {
      if (int e = ReadRawByte(bitByte_)) return e;
      bitMask_ = 0x80;
    }
    const int bit = (bitByte_ & bitMask_) != 0 ? 1 : 0;
    bitMask_ >>= 1;
    const TOutlineTreeNode& current = tree_[std::size_t(node - 1)];
    // Reaching a value ends the walk. Even a tree with a loop cannot hold it forever, as each step
    // uses up one bit of the record.
    if (current.next[bit] == 0) {
      byte = current.value[bit];
      return 0;
    }
    node = current.next[bit];
  }
}

}  // namespace zerevuviv
