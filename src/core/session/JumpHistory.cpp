/*
 * Keeps two bounded stacks of places; going back or forward takes the top of one and puts the
 * place being left on the other.
 */
#include "session/JumpHistory.h"

namespace zerevuviv {

void TJumpHistory::Push(std::vector<TJumpPlace>& stack, const TJumpPlace& place) {
  if (!stack.empty() && stack.back() == place) return;
  // A push onto 100 places drops the oldest, at the front, so the size stays at the limit.
  if (stack.size() >= Limit) stack.erase(stack.begin());
  stack.push_back(place);
}

std::optional<TJumpPlace> TJumpHistory::Pop(std::vector<TJumpPlace>& from, std::vector<TJumpPlace>& to,
                                            const TJumpPlace& current) {
  // With nowhere to go, neither stack changes.
  if (from.empty()) return std::nullopt;
  const TJumpPlace place = from.back();
  from.pop_back();
  if (current.pageIndex >= 0) Push(to, current);
  return place;
}

void TJumpHistory::Record(const TJumpPlace& from) {
  if (from.pageIndex < 0) return;
  Push(back_, from);
  forward_.clear();
}

std::optional<TJumpPlace> TJumpHistory::Back(const TJumpPlace& current) { return Pop(back_, forward_, current); }

std::optional<TJumpPlace> TJumpHistory::Forward(const TJumpPlace& current) { return Pop(forward_, back_, current); }

void TJumpHistory::Clear() {
  back_.clear();
  forward_.clear();
}

}  // namespace zerevuviv
