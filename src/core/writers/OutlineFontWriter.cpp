/*
 * Turns glyph outlines into the bytes of an outline font file. AddGlyph encodes an outline at once
 * into command bytes, which commands_ keeps by character code. Bytes later writes the header and
 * one record per character, key-encoded or, for TreeIndexed, Huffman-coded. Tree coding needs
 * BuildTree first: it counts the command bytes of the characters and fills the shared tree_ and
 * codes_, which TreeEncoded and the tree table then read. WriteFile puts the result of Bytes on
 * disk.
 */
#include "writers/OutlineFontWriter.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <queue>
#include <sstream>
#include <stdexcept>

#include "platform/FileReplacement.h"
namespace zerevuviv {

namespace {

// Low byte first: 256 is stored as 0x00, 0x01. Bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(std::uint8_t(value & 0xFF));
  out.push_back(std::uint8_t((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(value >> (8 * k)));
}

// Writes the steps of one contour, tracking the design position.
class TCommandEncoder {
 public:
  TCommandEncoder(int designWidth, int designHeight, std::vector<std::uint8_t>& out)
      : width_(designWidth), height_(designHeight), out_(out) {}

  // Both coordinates fit a byte because the grid has at most 256 units. This sets current_, so it
  // must come before the contour's Lines and Curve calls.
  void Start(const OutlineDesignPoint& p) {
    Check(p);
    out_.insert(out_.end(), {outline_cmd::Absolute, std::uint8_t(p.x), std::uint8_t(p.y)});
    current_ = p;
  }

  // A run of lines: one step command, or a polyline for two or more.
  // Lines that do not move become single steps, as 0, 0 would end a polyline.
  void Lines(const std::vector<OutlineDesignPoint>& points) {
    // From (2, 2) on a 16 x 16 grid, lines to (9, 2), (9, 9) and (2, 9) become one polyline with
    // the pairs 7,0 then 0,7 then 9,0 and the closing 0,0. The run from k to end stops before a
    // point equal to its predecessor; if that is the run's first point, end equals k and it goes
    // out as a single step.
    std::size_t k = 0;
    while (k < points.size()) {
      std::size_t end = k;
      while (end < points.size() && !Same(end == k ? current_ : points[end - 1], points[end])) ++end;
      if (end - k >= 2) {
        out_.push_back(outline_cmd::Polyline);
        for (; k < end; ++k) Step(points[k]);
        out_.insert(out_.end(), {0, 0});
      } else {
        out_.push_back(outline_cmd::Step);
        Step(points[k]);
        ++k;
      }
    }
  }

  // Each operand pair is relative to the point before it, c2 to c1 and the end point to c2,
  // because Step moves current_ every time.
  void Curve(const OutlineSegment& segment) {
    out_.push_back(outline_cmd::Curve);
    Step(segment.c1);
    Step(segment.c2);
    Step(segment.to);
  }

 private:
  static bool Same(const OutlineDesignPoint& a, const OutlineDesignPoint& b) { return a.x == b.x && a.y == b.y; }
  void Check(const OutlineDesignPoint& p) const {
    if (p.x < 0 || p.x >= width_ || p.y < 0 || p.y >= height_)
      throw std::invalid_argument("outline point outside the design grid");
  }
  // The move to p as two operand bytes, wrapping around the grid.
  void Step(const OutlineDesignPoint& p) {
    // Coordinates inside the grid differ by less than its size, so a real move cannot wrap to 0, 0
    // and end a polyline early.
    Check(p);
    out_.push_back(OutlineStepByte(current_.x, p.x, width_));
    out_.push_back(OutlineStepByte(current_.y, p.y, height_));
    current_ = p;
  }

  int width_, height_;
  std::vector<std::uint8_t>& out_;
  OutlineDesignPoint current_;
};

// A Huffman tree over byte values, built from their frequencies.
struct THuffmanNode {
  std::uint64_t weight = 0;
  int symbol = -1;  // a leaf's byte value
  std::shared_ptr<THuffmanNode> child[2];
};

}  // namespace

// In C++ the remainder of a negative number is not positive, hence the added grid: 9 to 2 on 16
// units gives -7, then 9, while 2 to 9 gives 7.
std::uint8_t OutlineStepByte(int from, int to, int grid) {
  return std::uint8_t(((to - from) % grid + grid) % grid);
}

std::vector<std::uint8_t> OutlineCommands(const OutlineGlyph& glyph, int designWidth, int designHeight) {
  if (designWidth < 1 || designHeight < 1 || designWidth > OutlineMaxStepGrid || designHeight > OutlineMaxStepGrid)
    throw std::invalid_argument("outline design grid must be 1 .. 256 units");
  std::vector<std::uint8_t> out;
  TCommandEncoder encoder(designWidth, designHeight, out);
  for (const OutlineContour& contour : glyph) {
    encoder.Start(contour.start);
    std::vector<OutlineDesignPoint> lines;
    for (const OutlineSegment& segment : contour.segments) {
      if (!segment.curve) {
        lines.push_back(segment.to);
        continue;
      }
      // Lines wait until a curve or the contour's end so that neighbours can share a polyline.
      // They must go out before the curve, whose first step is measured from the last line's end.
      encoder.Lines(lines);
      lines.clear();
      encoder.Curve(segment);
    }
    encoder.Lines(lines);
    out.push_back(outline_cmd::EndContour);
  }
  out.push_back(outline_cmd::EndGlyph);
  return out;
}

TOutlineFontWriter::TOutlineFontWriter(TOutlineKind kind, int designWidth, int designHeight, int firstCode)
    : kind_(kind), designWidth_(designWidth), designHeight_(designHeight), firstCode_(firstCode) {
  // The grid size is not checked here but in OutlineCommands, when a glyph is added.
  if (int(kind) < 1 || int(kind) > 3) throw std::invalid_argument("outline font kind must be 1, 2 or 3");
}

TOutlineFontWriter& TOutlineFontWriter::SetCount(int count) {
  count_ = count;
  return *this;
}

TOutlineFontWriter& TOutlineFontWriter::AddGlyph(int code, const OutlineGlyph& glyph) {
  SetCommands(code, OutlineCommands(glyph, designWidth_, designHeight_));
  return *this;
}

// A second record for the same code replaces the first.
void TOutlineFontWriter::SetCommands(int code, std::vector<std::uint8_t> commands) {
  if (code < 0) throw std::invalid_argument("outline character code below 0");
  commands_[code] = std::move(commands);
}

// A count given to SetCount wins even when it is below the highest code added; records at or
// beyond it then stay out of the file.
int TOutlineFontWriter::Count() const {
  if (count_) return *count_;
  return commands_.empty() ? 1 : commands_.rbegin()->first + 1;
}

std::vector<std::uint8_t> TOutlineFontWriter::Commands(int code) const {
  const auto found = commands_.find(code);
  if (found != commands_.end()) return found->second;
  return {outline_cmd::EndGlyph};
}

std::vector<std::uint8_t> TOutlineFontWriter::KeyEncoded(int code) const {
  std::vector<std::uint8_t> out;
  // The key starts from the character's number counted from 0, without firstCode_, and moves on
  // with each byte, so the bytes must be encoded in record order.
  TKeyPosition key = TKeyPosition::Start(code);
  for (std::uint8_t byte : Commands(code)) {
    out.push_back(EncodeKeyByte(byte, key));
    key.Advance();
  }
  return out;
}

// Nodes are numbered breadth first from the root, node 1; a child that is a
// leaf is stored as the node's value for that bit.
void TOutlineFontWriter::BuildTree() const {
  // Characters without a glyph count too, each with its one EndGlyph byte.
  std::vector<std::uint64_t> weights(256, 0);
  for (int c = 0; c < Count(); ++c)
    for (std::uint8_t byte : Commands(c)) ++weights[byte];
  using TNodePtr = std::shared_ptr<THuffmanNode>;
  // The queue's top is the lightest node. Among equal weights the higher byte value comes out
  // first, and inner nodes, whose symbol is -1, come out after leaves.
  auto heavier = [](const TNodePtr& a, const TNodePtr& b) {
    return a->weight != b->weight ? a->weight > b->weight : a->symbol < b->symbol;
  };
  std::priority_queue<TNodePtr, std::vector<TNodePtr>, decltype(heavier)> queue(heavier);
  for (int s = 0; s < 256; ++s) {
    if (weights[std::size_t(s)] == 0) continue;
    auto leaf = std::make_shared<THuffmanNode>();
    leaf->weight = weights[std::size_t(s)];
    leaf->symbol = s;
    queue.push(leaf);
  }
  // One symbol still needs one bit: a root whose both bits end in it.
  if (queue.size() == 1) {
    auto root = std::make_shared<THuffmanNode>();
    root->child[0] = root->child[1] = queue.top();
    queue.pop();
    queue.push(root);
  }
  while (queue.size() > 1) {
    auto parent = std::make_shared<THuffmanNode>();
    parent->child[0] = queue.top();
    queue.pop();
    parent->child[1] = queue.top();
    queue.pop();
    parent->weight = parent->child[0]->weight + parent->child[1]->weight;
    queue.push(parent);
  }
  tree_.clear();
  codes_.assign(256, {});
  // With no bytes to encode, the tree and all codes stay empty.
  if (queue.empty()) return;
  std::vector<std::pair<TNodePtr, std::vector<bool>>> level = {{queue.top(), {}}};
  // The list grows while it is walked, which gives the breadth-first order: level[k] becomes
  // tree_[k], node k + 1. The child and its code are copied because push_back may move the
  // elements.
  for (std::size_t k = 0; k < level.size(); ++k) {
    tree_.emplace_back();
    const std::size_t index = tree_.size() - 1;
    for (int bit = 0; bit < 2; ++bit) {
      const TNodePtr child = level[k].first->child[bit];
      std::vector<bool> code = level[k].second;
      code.push_back(bit != 0);
      if (child->symbol >= 0) {
        tree_[index].value[std::size_t(bit)] = std::uint8_t(child->symbol);
        // With one symbol in the whole font both bits reach the same leaf; the first code, a
        // single 0 bit, is kept.
        if (codes_[std::size_t(child->symbol)].empty()) codes_[std::size_t(child->symbol)] = code;
      } else {
        level.push_back({child, code});
        // The size after the push is the child's node number: the first inner child makes it 2,
        // and that node is later stored in tree_[1]. At most 256 leaves give at most 255 inner
        // nodes, so the number fits a byte.
        tree_[index].next[std::size_t(bit)] = std::uint8_t(level.size());
      }
    }
  }
  // Runs after codes_ is filled, so changing the tree here does not alter the encoded record
  // bytes.
  AdjustTree(tree_);
}

std::vector<std::uint8_t> TOutlineFontWriter::TreeEncoded(int code) const {
  std::vector<std::uint8_t> out;
  // Starting at 8 makes the first bit open a byte. The codes 0 and 10 give the bits 010 and the
  // byte 0x40, with the unused low bits left 0.
  int used = 8;  // bits of out.back() already written
  for (std::uint8_t byte : Commands(code)) {
    for (bool bit : codes_[byte]) {
      if (used == 8) {
        out.push_back(0);
        used = 0;
      }
      if (bit) out.back() |= std::uint8_t(0x80 >> used);
      ++used;
    }
  }
  return out;
}

std::vector<std::uint8_t> TOutlineFontWriter::RecordBytes(int code) const {
  if (kind_ != TOutlineKind::TreeIndexed) return KeyEncoded(code);
  BuildTree();
  return TreeEncoded(code);
}

std::vector<std::uint8_t> TOutlineFontWriter::Header() const {
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {OutlineMagic, OutlineMagic, std::uint8_t(kind_), 0});
  Put16(out, firstCode_);
  // The last code is inclusive: first code 0 and 3760 characters give 3759.
  Put16(out, firstCode_ + Count() - 1);
  Put16(out, designWidth_);
  Put16(out, designHeight_);
  AdjustHeader(out);
  return out;
}

std::vector<std::uint8_t> TOutlineFontWriter::Bytes() const {
  std::vector<std::uint8_t> out = Header();
  const int count = Count();
  std::vector<std::vector<std::uint8_t>> records;
  // The tree must be ready before records are encoded and before its size enters the first offset.
  if (kind_ == TOutlineKind::TreeIndexed) BuildTree();
  for (int c = 0; c < count; ++c) {
    records.push_back(kind_ == TOutlineKind::TreeIndexed ? TreeEncoded(c) : KeyEncoded(c));
    // Record lengths are read as 16-bit values.
    if (records.back().size() > 0xFFFF) throw std::length_error("outline glyph record longer than 65535 bytes");
  }
  if (kind_ == TOutlineKind::KeyFixed) {
    // Every record gets the longest one's length, at least 1. The padding is added after key
    // encoding and stays plain 0.
    std::size_t length = 1;
    for (const auto& record : records) length = std::max(length, record.size());
    Put16(out, int(length));
    Put16(out, 0);
    for (auto& record : records) {
      record.resize(length, 0);
      out.insert(out.end(), record.begin(), record.end());
    }
    return out;
  }
  // There is one offset more than there are records, so each record ends where the next offset
  // points. With 12 header bytes and 2 characters the first record starts at 12 + 4 * 3 = 24; a
  // tree of 3 nodes moves it by 4 + 12 to 40.
  std::uint32_t offset = std::uint32_t(out.size() + 4 * (std::size_t(count) + 1));
  if (kind_ == TOutlineKind::TreeIndexed) offset += std::uint32_t(4 + 4 * tree_.size());
  for (const auto& record : records) {
    Put32(out, offset);
    offset += std::uint32_t(record.size());
  }
  Put32(out, offset);
  if (kind_ == TOutlineKind::TreeIndexed) {
    out.insert(out.end(), {std::uint8_t(tree_.size()), 0, 0, 0});
    for (const TOutlineTreeNode& node : tree_)
      out.insert(out.end(), {node.value[0], node.value[1], node.next[0], node.next[1]});
  }
  for (const auto& record : records) out.insert(out.end(), record.begin(), record.end());
  return out;
}

bool TOutlineFontWriter::WriteFile(const std::string& path) const {
  // All bytes are made before the file is touched, so an exception from Bytes leaves the file as
  // it was.
  const std::vector<std::uint8_t> bytes = Bytes();
  return ReplaceFileContents(path, std::string(bytes.begin(), bytes.end()));
}

std::string SlotFontsDefinition(const std::vector<std::pair<std::string, double>>& slots) {
  std::ostringstream text;
  // The stream's default precision keeps six significant digits: a scale of 0.12345678 is written
  // as 0.123457.
  for (const auto& [name, scale] : slots) text << name << ' ' << scale << '\n';
  return text.str();
}

}  // namespace zerevuviv
