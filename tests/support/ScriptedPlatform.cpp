/*
 * Stands in for the user and the system in tests by recording each call and answering from the
 * script.
 */
#include "support/ScriptedPlatform.h"

namespace zerevuviv {

TBoxAnswer ScriptedPlatform::MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                                        TBoxButtons buttons) {
  TBoxAnswer answer = TBoxAnswer::Ok;
  if (buttons == TBoxButtons::YesNo) {
    // Only Yes/No boxes use up a queued answer.
    bool yes = true;
    if (!answers_.empty()) {
      yes = answers_.front();
      answers_.pop_front();
    }
    answer = yes ? TBoxAnswer::Yes : TBoxAnswer::No;
  }
  boxes_.push_back(Box{text, caption, icon, buttons, answer});
  return answer;
}

void ScriptedPlatform::SetTitle(const std::string& title) {
  title_ = title;
  titles_.push_back(title);
}

int ScriptedPlatform::StartProgram(const std::vector<std::string>& argv) {
  starts_.push_back(argv);
  // The start is already recorded when the callback runs.
  if (onStart_) onStart_(argv);
  return startResult_;
}

// Forgets the records only; queued answers, the current title, the start result and the callback
// stay.
void ScriptedPlatform::Clear() {
  boxes_.clear();
  titles_.clear();
  starts_.clear();
}

}  // namespace zerevuviv
