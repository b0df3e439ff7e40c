// Scan conversion of outline glyphs at the sizes a page asks for: the point
// reader flattening curves and the scan converter filling the bitmap, from
// decoded command bytes held in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bitmaps/GlyphTables.h"
#include "fonts/OutlineFont.h"
#include "fonts/OutlineScan.h"

namespace zerevuviv {
namespace {

class TMemoryBytes : public TOutlineByteSource {
 public:
  explicit TMemoryBytes(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  void Rewind() { next_ = 0; }
  int NextByte(std::uint8_t& byte) override {
    if (next_ >= bytes_.size()) return outline_error::RecordEnd;
    byte = bytes_[next_++];
    return 0;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t next_ = 0;
};

// Commands of a 256-unit glyph like a dense character: a frame of two
// contours with curved corners, crossed by eight horizontal and eight
// vertical strokes.
std::vector<std::uint8_t> DenseGlyph() {
  using namespace outline_cmd;
  std::vector<std::uint8_t> c;
  auto wrap = [](int d) { return std::uint8_t((d % 256 + 256) % 256); };
  auto rectangle = [&](int x0, int y0, int x1, int y1) {
    c.insert(c.end(), {Absolute, std::uint8_t(x0), std::uint8_t(y0), Polyline, wrap(x1 - x0), 0, 0, wrap(y1 - y0),
                       wrap(x0 - x1), 0, 0, 0, EndContour});
  };
  // Outer frame with curved corners.
  c.insert(c.end(), {Absolute, 40, 8, Step, 176, 0, Curve, 20, 0, 12, 12, 0, 20, Step, 0, 176, Curve, 0, 20,
                     wrap(-12), 12, wrap(-20), 0, Step, wrap(-176), 0, Curve, wrap(-20), 0, wrap(-12), wrap(-12), 0,
                     wrap(-20), Step, 0, wrap(-176), Curve, 0, wrap(-20), 12, wrap(-12), 20, 0, EndContour});
  rectangle(24, 24, 232, 232);
  for (int k = 0; k < 8; ++k) rectangle(32, 30 + 25 * k, 224, 38 + 25 * k);
  for (int k = 0; k < 8; ++k) rectangle(30 + 25 * k, 32, 38 + 25 * k, 224);
  c.push_back(EndGlyph);
  return c;
}

void BM_ScanOutline(benchmark::State& state) {
  const int size = int(state.range(0));
  const std::vector<std::uint8_t> commands = DenseGlyph();
  TMemoryBytes bytes(commands);
  TOutlinePointReader points(bytes);
  std::vector<std::uint8_t> bitmap(GlyphBytes(size, size));
  std::vector<std::uint8_t> work(65520);
  for (auto _ : state) {
    bytes.Rewind();
    points.Begin(256, 256, size, size);
    const int e = ScanOutline(points, size, size, bitmap.data(), work);
    if (e != 0) state.SkipWithError("scan conversion failed");
    benchmark::DoNotOptimize(bitmap.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScanOutline)->Arg(24)->Arg(100)->Arg(200)->Arg(400);

}  // namespace
}  // namespace zerevuviv
