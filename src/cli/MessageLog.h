// Messages that must wait: a page rendered ahead of its turn keeps what was
// said about it until the pages before it have been written, so that the
// user reads everything in page order, as a page-by-page run shows it.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace zerevuviv {

// A platform that keeps every box and title in order, to be shown later on
// the real platform by the thread that may show them (Replay). Questions
// get `answer` at once; Replay shows them with the real platform's answer,
// which zerevuviv-render fixes beforehand (--answer) to the same one.
class TMessageLog : public TPlatform {
 public:
  explicit TMessageLog(TBoxAnswer answer = TBoxAnswer::Yes) : answer_(answer) {}

  TBoxAnswer MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                        TBoxButtons buttons) override;
  void SetTitle(const std::string& title) override;
  std::string Title() const override { return title_; }
  // No program is started while messages wait: 2, as for a missing one.
  int StartProgram(const std::vector<std::string>& argv) override;

  void Replay(TPlatform& platform) const;
  bool Empty() const { return events_.empty(); }

 private:
  struct TEvent {
    bool box = false;  // false: a title
    std::string text, caption;
    TBoxIcon icon = TBoxIcon::None;
    TBoxButtons buttons = TBoxButtons::Ok;
  };
  TBoxAnswer answer_;
  std::vector<TEvent> events_;
  std::string title_;
};

// A platform that passes everything on to another, which may change between
// calls: the calling thread's messages go into a page's log while the page
// is read ahead of its turn.
class TPlatformRelay : public TPlatform {
 public:
  explicit TPlatformRelay(TPlatform& target) : target_(&target) {}

  void SetTarget(TPlatform& target) { target_ = &target; }

  TBoxAnswer MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                        TBoxButtons buttons) override {
    return target_->MessageBox(text, caption, icon, buttons);
  }
  void SetTitle(const std::string& title) override { target_->SetTitle(title); }
  std::string Title() const override { return target_->Title(); }
  int StartProgram(const std::vector<std::string>& argv) override { return target_->StartProgram(argv); }

 private:
  TPlatform* target_;
};

}  // namespace zerevuviv
