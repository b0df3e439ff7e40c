/*
 * Records message boxes and titles in one list, in the order they arrive, and later plays them to
 * another platform.
 */
#include "MessageLog.h"

namespace zerevuviv {

TBoxAnswer TMessageLog::MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                                   TBoxButtons buttons) {
  TEvent event;
  event.box = true;
  event.text = text;
  event.caption = caption;
  event.icon = icon;
  event.buttons = buttons;
  events_.push_back(std::move(event));
  // Only a yes/no question gets the fixed answer; other boxes are answered with Ok.
  return buttons == TBoxButtons::YesNo ? answer_ : TBoxAnswer::Ok;
}

void TMessageLog::SetTitle(const std::string& title) {
  TEvent event;
  event.text = title;
  events_.push_back(std::move(event));
  title_ = title;
}

int TMessageLog::StartProgram(const std::vector<std::string>&) { return 2; }

// The events stay in the log, so a second call would show them again. Answers from the platform
// are dropped, since the callers already got theirs.
void TMessageLog::Replay(TPlatform& platform) const {
  for (const TEvent& event : events_) {
    if (event.box)
      platform.MessageBox(event.text, event.caption, event.icon, event.buttons);
    else
      platform.SetTitle(event.text);
  }
}

}  // namespace zerevuviv
