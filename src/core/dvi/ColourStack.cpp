/*
 * Pushes of the current page collect in pushed_ above a base node of the shared tree, and Record
 * turns those still open into nodes for the next page.
 */
#include "dvi/ColourStack.h"

namespace zerevuviv {

void TColourStack::Start(const std::vector<TColourNode>& nodes, std::uint32_t node) {
  nodes_ = &nodes;
  base_ = node < nodes.size() ? node : 0;
  pushed_.clear();
  rooted_ = false;
}

TRgbColor TColourStack::Top() const {
  if (!pushed_.empty()) return pushed_.back();
  return nodes_ != nullptr && base_ < nodes_->size() ? (*nodes_)[base_].colour : BlackInk;
}

void TColourStack::Push(TRgbColor colour) { pushed_.push_back(colour); }

void TColourStack::Pop() {
  if (!pushed_.empty()) {
    if (pushed_.size() > 1 || !rooted_) pushed_.pop_back();
    return;
  }
  if (nodes_ == nullptr || base_ >= nodes_->size()) return;
  // The page pops an entry it inherited: only base_ moves down, as other pages may start from that
  // node.
  const std::uint32_t below = (*nodes_)[base_].below;
  if (below != NoColourNode) base_ = below;
}

void TColourStack::Reset(TRgbColor colour) {
  pushed_.assign(1, colour);
  rooted_ = true;
}

std::uint32_t TColourStack::Record(std::vector<TColourNode>& nodes) {
  // After a Reset the first node gets no parent: with 5 nodes recorded, a Reset and one Push add
  // nodes 5 and 6, and 6 is returned.
  std::uint32_t top = rooted_ ? NoColourNode : base_;
  for (const TRgbColor colour : pushed_) {
    nodes.push_back(TColourNode{colour, top});
    top = std::uint32_t(nodes.size() - 1);
  }
  Start(nodes, top);
  return top;
}

}  // namespace zerevuviv
