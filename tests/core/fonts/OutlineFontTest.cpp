// The outline font reader: header checks, record location, the key stream
// and the code tree, and the point reader with its curve steps.
#include "fonts/OutlineFont.h"

#include <gtest/gtest.h>

#include "fonts/OutlineScan.h"

#include <string>
#include <vector>

#include "support/OutlineFontWriter.h"
#include "support/PkWriter.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// Decoded bytes handed to the point reader as they are.
class TByteList : public TOutlineByteSource {
 public:
  explicit TByteList(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int NextByte(std::uint8_t& byte) override {
    if (next_ >= bytes_.size()) return outline_error::RecordEnd;
    byte = bytes_[next_++];
    return 0;
  }
  std::size_t Consumed() const { return next_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

// What a point source gives up to the glyph end or an error, one entry per
// call: "x,y", "|" (contour end), "." (glyph end) or "error N".
std::vector<std::string> Trace(TOutlinePointSource& source, int limit = 100) {
  std::vector<std::string> trace;
  for (int k = 0; k < limit; ++k) {
    TOutlineStep step;
    if (int e = source.NextPoint(step)) {
      trace.push_back("error " + std::to_string(e));
      break;
    }
    if (step.event == TOutlineEvent::GlyphEnd) {
      trace.push_back(".");
      break;
    }
    trace.push_back(step.event == TOutlineEvent::ContourEnd
                        ? "|"
                        : std::to_string(step.point.x) + "," + std::to_string(step.point.y));
  }
  return trace;
}

std::vector<std::string> TraceBytes(const std::vector<std::uint8_t>& bytes, int designWidth = 100,
                                    int designHeight = 100, int width = 100, int height = 100) {
  TByteList list(bytes);
  TOutlinePointReader reader(list);
  reader.Begin(designWidth, designHeight, width, height);
  return Trace(reader);
}

using Trace_ = std::vector<std::string>;

void Put(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(value >> (8 * k)));
}

TEST(OutlinePointReaderTest, CommandsYieldTheirPoints) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    Trace_ expected;
  };
  const std::vector<Case> cases = {
      {"absolute points and steps", {0, 10, 20, 1, 5, 5, 0, 3, 4, 254, 255}, {"10,20", "15,25", "3,4", "|", "."}},
      {"a polyline ends at 0, 0 and the next byte is a command",
       {2, 5, 0, 0, 3, 0, 0, 1, 1, 1, 255},
       {"5,0", "5,3", "6,4", "."}},
      {"a step of W - 1 from 0 goes to W - 1", {0, 0, 0, 1, 99, 0, 255}, {"0,0", "99,0", "."}},
      {"a step of W - 1 from 5 goes to 4", {0, 5, 0, 1, 99, 0, 255}, {"5,0", "4,0", "."}},
      {"a step beyond the grid still wraps inside it", {0, 0, 0, 1, 250, 255, 255}, {"0,0", "50,55", "."}},
      {"a command outside the table", {0, 1, 1, 7}, {"1,1", "error 512"}},
      {"a record that ends inside an operand", {0, 1}, {"error 256"}},
      {"a record that ends inside a polyline", {2, 5, 0}, {"5,0", "error 256"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TraceBytes(c.bytes), c.expected);
  }
}

TEST(OutlinePointReaderTest, DesignPositionsMapToPixelsByTruncation) {
  // 0..99 design units onto 10 pixels: x * 10 div 100.
  EXPECT_EQ(TraceBytes({0, 99, 9, 1, 1, 1, 255}, 100, 100, 10, 10), (Trace_{"9,0", "0,1", "."}));
  // 16 units onto 24 pixels: 15 -> 22.
  EXPECT_EQ(TraceBytes({0, 15, 8, 255}, 16, 16, 24, 24), (Trace_{"22,12", "."}));
}

TEST(OutlineCurveTest, SegmentsGrowWithTheSquareRootOfTheSecondDifference) {
  struct Case {
    std::vector<TPixelPoint> p;
    int segments;
  };
  const std::vector<Case> cases = {
      {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 1},      // straight
      {{{0, 0}, {1, 0}, {3, 1}, {4, 1}}, 3},      // largest 1: d = 2
      {{{0, 0}, {0, 0}, {10, 0}, {10, 0}}, 5},    // largest 10: d = 15
      {{{0, 0}, {0, 0}, {0, 10}, {0, 10}}, 5},    // the same in y
      {{{0, 0}, {0, 0}, {2, 0}, {2, 0}}, 3},      // d = 3
      {{{0, 0}, {100, 0}, {0, 0}, {100, 0}}, 18}, // largest 200: d = 300
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segments);
    EXPECT_EQ(CurveSegments(c.p.data()), c.segments);
  }
}

TEST(OutlineCurveTest, CurvePointsKeepQuotientsAndRemainders) {
  struct Case {
    int p0, p1, p2, p3, t, n, expected;
  };
  const std::vector<Case> cases = {
      {0, 0, 10, 10, 1, 2, 6},   // exact 5
      {0, 0, 0, 8, 1, 2, 1},     // exact 1
      {0, 10, 20, 30, 1, 3, 11}, // exact 10
      {0, 10, 20, 30, 0, 3, 0},
      {0, 10, 20, 30, 3, 3, 30},
      {0, 10, 20, 30, 2, 3, 21}, // exact 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p0 << " " << c.p1 << " " << c.p2 << " " << c.p3 << " t=" << c.t);
    EXPECT_EQ(CurvePointCoordinate(c.p0, c.p1, c.p2, c.p3, c.t, c.n), c.expected);
  }
}

TEST(OutlinePointReaderTest, ACurveYieldsItsSegmentEndsAndLeavesThePositionAtItsEnd) {
  // From (0, 0): controls (0, 0), (10, 0), (10, 0): five segments in x, none in y.
  const Trace_ trace = TraceBytes({0, 0, 0, 3, 0, 0, 10, 0, 0, 0, 1, 0, 5, 255});
  EXPECT_EQ(trace, (Trace_{"0,0", "1,0", "4,0", "7,0", "9,0", "10,0", "10,5", "."}));
  // A nearly straight curve is one segment straight to its end.
  EXPECT_EQ(TraceBytes({0, 0, 0, 3, 1, 1, 1, 1, 1, 1, 255}), (Trace_{"0,0", "3,3", "."}));
}

TEST(OutlineKeyStreamTest, KeyPositionsStartFromTheCodeAndWrap) {
  TKeyPosition key = TKeyPosition::Start(40);
  EXPECT_EQ(key.i, 6);
  EXPECT_EQ(key.j, 2);
  for (int k = 0; k < 7; ++k) key.Advance();
  EXPECT_EQ(key.i, 16);
  EXPECT_EQ(key.j, 9);
  // Decoding follows the formula and undoes the writer's encoding everywhere.
  const TKeyPosition first{3, 18};
  const std::uint8_t raw = 0x42;
  EXPECT_EQ(DecodeKeyByte(raw, first),
            std::uint8_t((OutlineK17[3] ^ std::uint8_t(raw - 18) ^ OutlineK19[18]) + 3));
  for (int i = 0; i < 17; ++i)
    for (int j = 0; j < 19; ++j)
      for (int b = 0; b < 256; ++b) {
        const TKeyPosition at{i, j};
        ASSERT_EQ(DecodeKeyByte(EncodeKeyByte(std::uint8_t(b), at), at), b) << i << " " << j;
      }
}

class OutlineFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::vector<std::uint8_t>& bytes, const std::string& name = "font.hz") {
    return dir.Write(name, bytes);
  }
  int Open(const std::vector<std::uint8_t>& bytes) { return font.Open(Write(bytes)); }
  Trace_ Glyph(int code, int width = 16, int height = 16) {
    if (int e = font.BeginGlyph(code, width, height)) return {"begin " + std::to_string(e)};
    return Trace(font);
  }

  TempDir dir;
  std::vector<std::uint32_t> index;
  TOutlineFont font{index};
};

const OutlineGlyph Square = {OutlineContour{{2, 3}, {LineTo(9, 3), LineTo(9, 12), LineTo(2, 12)}}};

TEST_F(OutlineFileTest, HeadersThatAreNotOutlineFontsAreRefused) {
  const auto bytes = [](OutlineFontWriter w) { return w.Bytes(); };
  OutlineFontWriter good(TOutlineKind::KeyIndexed, 16, 16);
  good.AddGlyph(0, Square);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    int code;
  };
  std::vector<std::uint8_t> shortFile = good.Bytes();
  shortFile.resize(11);
  std::vector<std::uint8_t> cutOffsets = good.Bytes();
  cutOffsets.resize(14);
  std::vector<std::uint8_t> nonZero = good.Bytes();
  nonZero[3] = 1;
  std::vector<std::uint8_t> noGrid = good.Bytes();
  noGrid[8] = noGrid[9] = 0;
  OutlineFontWriter tree(TOutlineKind::TreeIndexed, 16, 16);
  tree.AddGlyph(0, Square);
  std::vector<std::uint8_t> cutTree = tree.Bytes();
  cutTree.resize(12 + 8 + 4 + 2);
  const std::vector<Case> cases = {
      {"kind 4", bytes(OutlineFontWriter(good).ForceKindByte(4)), 4},
      {"kind 0", bytes(OutlineFontWriter(good).ForceKindByte(0)), 4},
      {"magic FD FE", bytes(OutlineFontWriter(good).ForceMagic(0xFD, 0xFE)), 4},
      {"byte 3 not 0", nonZero, 4},
      {"count 0", bytes(OutlineFontWriter(good).ForceLastCode(-1)), 4},
      {"grid width 0", noGrid, 4},
      {"3761 characters", bytes(OutlineFontWriter(good).SetCount(3761)), 4},
      {"a tree node beyond the tree", bytes(OutlineFontWriter(tree).ForceTreeNext(1, 0, 200)), 4},
      {"shorter than a header", shortFile, 1},
      {"offsets cut short", cutOffsets, 1},
      {"tree cut short", cutTree, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Open(c.file), c.code);
    EXPECT_FALSE(font.IsOpen());
  }
  EXPECT_EQ(font.Open(dir.File("missing.hz")), 1);
  EXPECT_EQ(Open(bytes(OutlineFontWriter(good).SetCount(3760))), 0);
  EXPECT_EQ(font.Count(), 3760);
}

TEST_F(OutlineFileTest, RecordsAreFoundByKind) {
  OutlineFontWriter fixed(TOutlineKind::KeyFixed, 16, 16);
  fixed.SetCount(5);
  std::vector<std::uint8_t> bytes = fixed.Bytes();
  bytes[12] = 100;  // L = 100
  bytes[13] = 0;
  bytes.resize(16 + 100 * 5, 0);
  ASSERT_EQ(Open(bytes), 0);
  EXPECT_EQ(font.Kind(), TOutlineKind::KeyFixed);
  EXPECT_EQ(font.RecordOffset(3), 316u);
  EXPECT_EQ(font.RecordLength(3), 100);

  // Kind 1: an empty record fails at its first byte.
  OutlineFontWriter indexed(TOutlineKind::KeyIndexed, 16, 16, 1410);
  indexed.AddGlyph(0, Square).AddCommands(1, {}).AddGlyph(2, Square);
  ASSERT_EQ(Open(indexed.Bytes()), 0);
  EXPECT_EQ(font.Count(), 3);
  EXPECT_EQ(font.RecordLength(1), 0);
  EXPECT_EQ(Glyph(1), (Trace_{"error 256"}));
  // The failure leaves the file usable for the next glyph.
  EXPECT_EQ(Glyph(2), (Trace_{"2,3", "9,3", "9,12", "2,12", "|", "."}));
}

TEST_F(OutlineFileTest, RecordsBeyondTheEndOfTheFileFailWithCodeOne) {
  OutlineFontWriter w(TOutlineKind::KeyIndexed, 16, 16);
  w.AddGlyph(0, Square).AddGlyph(1, Square);
  std::vector<std::uint8_t> bytes = w.Bytes();
  bytes.resize(bytes.size() - 3);  // the last record loses its end
  // Character 0's offset points far beyond the file.
  bytes[12] = 0xFF;
  bytes[13] = 0xFF;
  bytes[14] = 0x00;
  ASSERT_EQ(Open(bytes), 0);
  EXPECT_EQ(Glyph(1), (Trace_{"2,3", "9,3", "9,12", "2,12", "error 1"}));
  EXPECT_EQ(Glyph(0), (Trace_{"error 1"}));
}

TEST_F(OutlineFileTest, RenderingChecksFontCodeAndSizeFirst) {
  std::vector<std::uint8_t> bitmap, work(65520);
  EXPECT_EQ(RenderOutlineGlyph(font, 0, 16, 16, bitmap, work), outline_error::NoFont);
  OutlineFontWriter w(TOutlineKind::KeyFixed, 16, 16);
  w.AddGlyph(0, Square).AddGlyph(1, Square);
  ASSERT_EQ(Open(w.Bytes()), 0);
  EXPECT_EQ(RenderOutlineGlyph(font, -1, 16, 16, bitmap, work), outline_error::Code);
  EXPECT_EQ(RenderOutlineGlyph(font, 2, 16, 16, bitmap, work), outline_error::Code);
  EXPECT_EQ(RenderOutlineGlyph(font, 0, 0, 16, bitmap, work), outline_error::Size);
  EXPECT_EQ(RenderOutlineGlyph(font, 0, 16, 0, bitmap, work), outline_error::Size);
  ASSERT_EQ(RenderOutlineGlyph(font, 1, 12, 4, bitmap, work), 0);
  // The square (2, 3)-(9, 12) of the 16-unit grid at 12 x 4 pixels:
  // columns 2 * 12 div 16 = 1 to 9 * 12 div 16 = 6, rows 0 to 3.
  EXPECT_EQ(ArtFromBitmap(bitmap.data(), 12, 4), (GlyphArt(4, ".******.....")));
}

TEST_F(OutlineFileTest, EveryKindDecodesTheSameCommands) {
  const OutlineGlyph curved = {
      OutlineContour{{1, 1}, {LineTo(14, 1), CurveTo({15, 5}, {15, 10}, {14, 14}), LineTo(1, 14)}},
      OutlineContour{{5, 5}, {LineTo(5, 5), LineTo(9, 5), LineTo(7, 9)}},
  };
  Trace_ first;
  for (int kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    OutlineFontWriter w(TOutlineKind(kind), 16, 16);
    for (int code = 0; code < 40; ++code) w.AddGlyph(code, code % 2 == 0 ? curved : Square);
    ASSERT_EQ(Open(w.Bytes()), 0);
    EXPECT_EQ(int(font.Kind()), kind);
    // Codes 38 and 39 exercise key positions far from the start.
    const Trace_ trace = Glyph(38, 32, 32);
    EXPECT_EQ(Glyph(39, 16, 16), (Trace_{"2,3", "9,3", "9,12", "2,12", "|", "."}));
    if (first.empty()) first = trace;
    EXPECT_EQ(trace, first);
  }
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), "2,2");
  EXPECT_EQ(first.back(), ".");
}

// Whole files written out byte by byte, one per storage kind, on a 16-unit
// grid drawn at 8 x 8 pixels (a design unit is half a pixel). The decoded
// commands, before the key stream or the code tree:
// - rectangle: 0 2 2 (the point 2,2), 2 (a polyline) 10 0, 0 10, 6 0 (x
//   wraps to 2), 0 0 (its end), 254, 255: corners (1, 1) and (6, 6);
// - L: 0 2 2, 2 4 0, 0 8, 6 0, 0 4, 6 0, 0 0, 254, 255: corners (1, 1),
//   (3, 1), (3, 5), (6, 5), (6, 7), (1, 7);
// - frame: 0 0 0, 2 14 0, 0 14, 2 0, 0 0, 254, then 0 4 4, 2 6 0, 0 6, 10 0,
//   0 0, 254, 255: squares (0, 0)-(7, 7) and (2, 2)-(5, 5), a hole between
//   the inner edges, which are ink.
// Kinds 1 and 2 carry every decoded byte d as ((d - i) XOR K17[i] XOR K19[j])
// + j, with i = code mod 17 counting down and j = code mod 19 counting up.
// Kind 3 codes 0 as bit 0, 2 and 14 as 100 and 101, 254 and 4 as 1100 and
// 1101, 6 as 1110, 10 and 255 as 11110 and 11111.
TEST_F(OutlineFileTest, FilesWrittenOutByteByByteDrawTheirGlyphs) {
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    const char* name;
    Bytes file;
    int code;
    GlyphArt art;
  };
  const std::vector<Case> cases = {
      {"kind 1: offsets, key stream; the rectangle as character 0",
       {0xFD, 0xFD, 1, 0, 0x82, 0x05, 0x82, 0x05, 16, 0, 16, 0,  // codes 1410 .. 1410, 16 x 16 units
        20, 0, 0, 0, 34, 0, 0, 0,                                  // the record: bytes 20 .. 33
        0xC9, 0xBA, 0xE5, 0xBC, 0x88, 0xD6, 0xC7, 0x0B, 0xFE, 0xD0, 0xEC, 0x49, 0x71, 0x18},
       0,
       {"........",
        ".******.",
        ".******.",
        ".******.",
        ".******.",
        ".******.",
        ".******.",
        "........"}},
      {"kind 2: records of 18 bytes, key stream; the L as character 1",
       {0xFD, 0xFD, 2, 0, 0, 0, 1, 0, 16, 0, 16, 0,  // codes 0 .. 1
        18, 0, 0, 0,                                 // L = 18; two bytes not read
        0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
        0x13, 0x92, 0xC9, 0x28, 0x55, 0xF7, 0x8F, 0x93, 0x9F, 0xE2, 0xF0, 0xA8, 0xC7, 0x52, 0x3A, 0x64, 0x88, 0x4A},
       1,
       {"........",
        ".***....",
        ".***....",
        ".***....",
        ".***....",
        ".******.",
        ".******.",
        ".******."}},
      {"kind 3: offsets, code tree; the frame as character 0",
       {0xFD, 0xFD, 3, 0, 0, 0, 0, 0, 16, 0, 16, 0,
        52, 0, 0, 0, 60, 0, 0, 0,  // the record: bytes 52 .. 59
        7, 0, 0, 0,                // seven nodes: the value on bit 0, on bit 1, the node on bit 0, on bit 1
        0, 0, 0, 2,  0, 0, 3, 4,  2, 14, 0, 0,  0, 0, 5, 6,  254, 4, 0, 0,  6, 0, 0, 7,  10, 255, 0, 0,
        0x12, 0x96, 0x0C, 0x6E, 0xCE, 0x3B, 0xC3, 0x3E},
       0,
       {"********",
        "********",
        "********",
        "***..***",
        "***..***",
        "********",
        "********",
        "********"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(c.file), 0);
    std::vector<std::uint8_t> bitmap, work(65520);
    ASSERT_EQ(RenderOutlineGlyph(font, c.code, 8, 8, bitmap, work), 0);
    EXPECT_EQ(ArtFromBitmap(bitmap.data(), 8, 8), c.art);
  }
}

TEST_F(OutlineFileTest, TheCodeTreeReadsBitsMostSignificantFirst) {
  // A tree by hand: bit 1 -> value 255; bit 0 -> node 2; there 0 -> 0, 1 -> 254.
  std::vector<std::uint8_t> bytes = {0xFD, 0xFD, 3, 0, 0, 0, 0, 0, 16, 0, 16, 0};
  Put(bytes, 12 + 8 + 4 + 8);
  Put(bytes, 12 + 8 + 4 + 8 + 2);
  bytes.insert(bytes.end(), {2, 0, 0, 0});                  // m = 2
  bytes.insert(bytes.end(), {0, 255, 2, 0, 0, 254, 0, 0});  // nodes 1 and 2
  // Decoded: 0 (00) 0 (00) 0 (00) 254 (01) 255 (1): bits 0000 0001 1000 0000.
  bytes.insert(bytes.end(), {0x01, 0x80});
  ASSERT_EQ(Open(bytes), 0);
  EXPECT_EQ(Glyph(0), (Trace_{"0,0", "|", "."}));
}

}  // namespace
}  // namespace zerevuviv
