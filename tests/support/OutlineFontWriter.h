// The outline font writer of the core with what only tests need: records
// of raw command bytes and header or tree values that make damaged files.
//
//   OutlineFontWriter w(TOutlineKind::KeyIndexed, 16, 16);
//   w.AddGlyph(0, box).AddCommands(1, {2, 5, 0, 0, 3, 0, 0, 254, 255});
//   w.ForceKindByte(4);                               // not an outline font
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "writers/OutlineFontWriter.h"

namespace zerevuviv {

class OutlineFontWriter : public TOutlineFontWriter {
 public:
  using TOutlineFontWriter::TOutlineFontWriter;

  OutlineFontWriter& SetCount(int count) {
    TOutlineFontWriter::SetCount(count);
    return *this;
  }
  OutlineFontWriter& AddGlyph(int code, const OutlineGlyph& glyph) {
    TOutlineFontWriter::AddGlyph(code, glyph);
    return *this;
  }
  // A record of decoded command bytes as they are, well-formed or not.
  OutlineFontWriter& AddCommands(int code, std::vector<std::uint8_t> commands);

  // Header values written instead of the true ones.
  OutlineFontWriter& ForceMagic(std::uint8_t first, std::uint8_t second);
  OutlineFontWriter& ForceKindByte(std::uint8_t kind);
  OutlineFontWriter& ForceLastCode(int lastCode);
  // Kind 3: node k's next node for `bit` (nodes count from 1).
  OutlineFontWriter& ForceTreeNext(int node, int bit, std::uint8_t next);

 protected:
  void AdjustHeader(std::vector<std::uint8_t>& header) const override;
  void AdjustTree(std::vector<TOutlineTreeNode>& tree) const override;

 private:
  std::optional<std::pair<std::uint8_t, std::uint8_t>> magic_;
  std::optional<std::uint8_t> kindByte_;
  std::optional<int> lastCode_;
  std::vector<std::pair<std::pair<int, int>, std::uint8_t>> treeOverrides_;
};

}  // namespace zerevuviv
