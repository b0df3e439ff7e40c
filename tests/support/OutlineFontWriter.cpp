/*
 * Records forced values as they are requested and applies them later, when the overridden hooks
 * receive the header and tree to alter. Values that were not forced stay as the hooks got them.
 */
#include "support/OutlineFontWriter.h"

namespace zerevuviv {

OutlineFontWriter& OutlineFontWriter::AddCommands(int code, std::vector<std::uint8_t> commands) {
  SetCommands(code, std::move(commands));
  return *this;
}

OutlineFontWriter& OutlineFontWriter::ForceMagic(std::uint8_t first, std::uint8_t second) {
  magic_ = std::make_pair(first, second);
  return *this;
}

OutlineFontWriter& OutlineFontWriter::ForceKindByte(std::uint8_t kind) {
  kindByte_ = kind;
  return *this;
}

OutlineFontWriter& OutlineFontWriter::ForceLastCode(int lastCode) {
  lastCode_ = lastCode;
  return *this;
}

// Overrides add up and are applied in order, so the last one for the same node and bit wins.
OutlineFontWriter& OutlineFontWriter::ForceTreeNext(int node, int bit, std::uint8_t next) {
  treeOverrides_.push_back({{node, bit}, next});
  return *this;
}

void OutlineFontWriter::AdjustHeader(std::vector<std::uint8_t>& header) const {
  if (magic_) {
    header[0] = magic_->first;
    header[1] = magic_->second;
  }
  if (kindByte_) header[2] = *kindByte_;
  if (lastCode_) {
    // Low byte first: 300 is stored as 0x2C, 0x01. Higher bits are dropped.
    header[6] = std::uint8_t(*lastCode_ & 0xFF);
    header[7] = std::uint8_t((*lastCode_ >> 8) & 0xFF);
  }
}

void OutlineFontWriter::AdjustTree(std::vector<TOutlineTreeNode>& tree) const {
  // Node 1 is tree[0]; nodes outside the tree are ignored, and only the lowest bit of the
  // requested bit selects the branch.
  for (const auto& [where, next] : treeOverrides_)
    if (where.first >= 1 && std::size_t(where.first) <= tree.size())
      tree[std::size_t(where.first - 1)].next[std::size_t(where.second & 1)] = next;
}

}  // namespace zerevuviv
