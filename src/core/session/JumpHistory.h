// The places the user jumped from, to go back and forward through them as a
// web browser does: a jump (a page chosen in a dialog, the first or last
// page, a link, a search hit) records the place it leaves; Back returns to
// the last place left and keeps the one it leaves for Forward; a new jump
// after going back forgets the places ahead.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace zerevuviv {

// A place in a document: a page (index from 0) and the scroll position on
// it (scroll units of the view geometry).
struct TJumpPlace {
  int pageIndex = -1;
  int scrollX = 0, scrollY = 0;

  bool operator==(const TJumpPlace& other) const {
    return pageIndex == other.pageIndex && scrollX == other.scrollX && scrollY == other.scrollY;
  }
  bool operator!=(const TJumpPlace& other) const { return !(*this == other); }
};

class TJumpHistory {
 public:
  static constexpr std::size_t Limit = 100;  // places kept each way; the oldest go first

  // A jump leaves `from`: it becomes the place Back returns to, and the
  // places ahead are forgotten. A place that is no page is not recorded.
  void Record(const TJumpPlace& from);
  // The place to go back to from `current`, which Forward then returns to;
  // none when nothing was left before.
  std::optional<TJumpPlace> Back(const TJumpPlace& current);
  std::optional<TJumpPlace> Forward(const TJumpPlace& current);

  bool CanGoBack() const { return !back_.empty(); }
  bool CanGoForward() const { return !forward_.empty(); }
  void Clear();

 private:
  static void Push(std::vector<TJumpPlace>& stack, const TJumpPlace& place);
  static std::optional<TJumpPlace> Pop(std::vector<TJumpPlace>& from, std::vector<TJumpPlace>& to,
                                       const TJumpPlace& current);

  std::vector<TJumpPlace> back_;     // the last one is the most recent
  std::vector<TJumpPlace> forward_;  // the last one is the nearest
};

}  // namespace zerevuviv
