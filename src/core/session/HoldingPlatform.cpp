#include "session/HoldingPlatform.h"

namespace zerevuviv {

TBoxAnswer THoldingPlatform::MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                                        TBoxButtons buttons) {
  // Errors are the boxes with one button and the information icon.
  const bool error = buttons == TBoxButtons::Ok && icon == TBoxIcon::Information;
  if (!error) return platform_.MessageBox(text, caption, icon, buttons);
  if (firstError_.empty()) firstError_ = text;
  if (holding_) return TBoxAnswer::Ok;
  return platform_.MessageBox(text, caption, icon, buttons);
}

}  // namespace zerevuviv
