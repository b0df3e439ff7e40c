// Message boxes, dialogs and the wait cursor run nested message loops, in
// which a handler can be called again before it has returned. Each such
// handler keeps a flag, set on entry and cleared on every exit by this
// guard, and does nothing while the flag is set.
#pragma once

namespace zerevuviv {

class TReentryGuard {
 public:
  explicit TReentryGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TReentryGuard() { flag_ = false; }
  TReentryGuard(const TReentryGuard&) = delete;
  TReentryGuard& operator=(const TReentryGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace zerevuviv
