// The colour stack as dvips keeps it through a document: a bottom entry,
// the global colour (black at the start), that "color pop" never removes,
// and the colours pushed on it. It carries over page boundaries, so a page
// that starts inside a coloured group starts in that colour.
//
// The prescan records the stack at every page start as one node of a tree
// that all pages share (a node's parent is the entry below it), so that any
// page can be interpreted first and the record grows only by the pushes
// still open at a page end. While a page is walked the stack is that node
// and the entries pushed on the page above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/OutputDevice.h"

namespace zerevuviv {

constexpr std::uint32_t NoColourNode = 0xFFFFFFFFu;
const TRgbColor BlackInk{0, 0, 0};
const TRgbColor WhitePaper{255, 255, 255};

struct TColourNode {
  TRgbColor colour;
  std::uint32_t below = NoColourNode;  // the node under it; none for a bottom entry
};

// The stack and paper at the start of each page.
struct TPageColourStart {
  std::uint32_t node = 0;  // the top of the stack; node 0 is the black bottom entry
  TRgbColor paper = WhitePaper;
};

struct TDocumentColours {
  std::vector<TColourNode> nodes{TColourNode{BlackInk, NoColourNode}};
  std::vector<TPageColourStart> pages;  // by page; a page beyond it starts black on white
  bool used = false;                    // some page holds a colour special

  // The prescan's state between pages: the page being scanned, the stack's
  // top and the paper it carries to the next page.
  std::size_t scanning = 0;
  std::uint32_t scanNode = 0;
  TRgbColor scanPaper = WhitePaper;

  TPageColourStart PageStart(int page) const {
    return page >= 0 && std::size_t(page) < pages.size() ? pages[std::size_t(page)] : TPageColourStart{};
  }
};

class TColourStack {
 public:
  // The stack whose top is `node` of `nodes`.
  void Start(const std::vector<TColourNode>& nodes, std::uint32_t node);

  TRgbColor Top() const;
  void Push(TRgbColor colour);
  // Removes the top entry unless it is the bottom one.
  void Pop();
  // The stack becomes this colour alone.
  void Reset(TRgbColor colour);

  // Appends the entries pushed since Start as nodes and returns the node of
  // the top; the stack then starts there.
  std::uint32_t Record(std::vector<TColourNode>& nodes);

 private:
  const std::vector<TColourNode>* nodes_ = nullptr;
  std::uint32_t base_ = 0;         // the node under the entries of this page
  std::vector<TRgbColor> pushed_;  // on the page, bottom first
  bool rooted_ = false;            // pushed_[0] is a bottom entry (a reset on this page)
};

}  // namespace zerevuviv
