/*
 * Passes user messages to the platform as boxes or title text, picking the language from the
 * options at each call.
 */
#include "base/Messenger.h"

namespace zerevuviv {

const TMessage ErrorCaption("错误信息", "Error message");
const TMessage WarningCaption("报警", "Warning");

void TMessenger::ShowError(const std::string& text) {
  platform_.MessageBox(text, Pick(ErrorCaption), TBoxIcon::Information, TBoxButtons::Ok);
}

void TMessenger::ShowProgress(const std::string& text) { platform_.SetTitle(text); }

int TMessenger::Warn(const TMessage& text, bool ask) {
  const std::string line = Chinese() ? text.chinese : "Warning: " + text.english;
  // Without a question the warning replaces the title text and counts as consent.
  if (!ask) {
    ShowProgress(line);
    return 1;
  }
  const std::string question = Chinese() ? "是否继续?" : "Continue?";
  const TBoxAnswer answer =
      platform_.MessageBox(line + "\n\n" + question, Pick(WarningCaption), TBoxIcon::Question, TBoxButtons::YesNo);
  // Any answer other than Yes counts as declining.
  return answer == TBoxAnswer::Yes ? 1 : 0;
}

}  // namespace zerevuviv
