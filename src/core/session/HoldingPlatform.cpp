#include "session/HoldingPlatform.h"

namespace zerevuviv {

TBoxAnswer THoldingPlatform::MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                                        TBoxButtons buttons) {
  if (buttons == TBoxButtons::YesNo) return platform_.MessageBox(text, caption, icon, buttons);
  if (firstError_.empty()) firstError_ = text;
  if (holding_) return TBoxAnswer::Ok;
  return platform_.MessageBox(text, caption, icon, buttons);
}

}  // namespace zerevuviv
