// A TPlatform for tests: records every box, title and program start, answers
// questions from a script (Yes when the script is empty) and returns a
// scripted result from StartProgram, optionally running a callback first (to
// create the files a generator would make).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace zerevuviv {

class ScriptedPlatform : public TPlatform {
 public:
  struct Box {
    std::string text, caption;
    TBoxIcon icon;
    TBoxButtons buttons;
    TBoxAnswer answer;
  };
  using StartCallback = std::function<void(const std::vector<std::string>& argv)>;

  // Answers for the next Yes/No boxes, in order.
  void QueueAnswer(bool yes) { answers_.push_back(yes); }
  void SetStartResult(int result) { startResult_ = result; }
  void OnStart(StartCallback callback) { onStart_ = std::move(callback); }

  TBoxAnswer MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                        TBoxButtons buttons) override;
  void SetTitle(const std::string& title) override;
  std::string Title() const override { return title_; }
  int StartProgram(const std::vector<std::string>& argv) override;

  const std::vector<Box>& Boxes() const { return boxes_; }
  const std::vector<std::string>& Titles() const { return titles_; }
  const std::vector<std::vector<std::string>>& Starts() const { return starts_; }
  // The text of the last box, empty when none was shown.
  std::string LastBoxText() const { return boxes_.empty() ? std::string() : boxes_.back().text; }
  void Clear();

 private:
  std::deque<bool> answers_;
  int startResult_ = 33;  // success as WinExec reports it
  StartCallback onStart_;
  std::vector<Box> boxes_;
  std::vector<std::string> titles_;
  std::vector<std::vector<std::string>> starts_;
  std::string title_;
};

}  // namespace zerevuviv
