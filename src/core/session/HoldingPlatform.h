// The window's platform as a session's messages reach it: everything passes
// through, and the text of the first error box since the last
// StartRecording() is kept. While holding, error boxes are kept instead of
// shown; questions and notices (the box that waits for the font generator)
// still reach the user.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace zerevuviv {

class THoldingPlatform : public TPlatform {
 public:
  explicit THoldingPlatform(TPlatform& platform) : platform_(platform) {}

  // Forgets the text kept so far; `hold`: keep error boxes from the screen.
  void StartRecording(bool hold) {
    holding_ = hold;
    firstError_.clear();
  }
  void StopHolding() { holding_ = false; }
  // The first error box's text since StartRecording (empty: none).
  const std::string& FirstError() const { return firstError_; }

  TBoxAnswer MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                        TBoxButtons buttons) override;
  void SetTitle(const std::string& title) override { platform_.SetTitle(title); }
  std::string Title() const override { return platform_.Title(); }
  int StartProgram(const std::vector<std::string>& argv) override { return platform_.StartProgram(argv); }

 private:
  TPlatform& platform_;
  std::string firstError_;
  bool holding_ = false;
};

}  // namespace zerevuviv
