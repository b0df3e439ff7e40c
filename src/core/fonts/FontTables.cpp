/*
 * Replaces all ziti slots with default ones, discarding their earlier contents.
 */
#include "fonts/FontTables.h"

namespace zerevuviv {

void CreateZitiSlots(TFontTables& fonts) {
  fonts.ZitiSlots.clear();
  fonts.ZitiSlots.resize(ZitiSlotCount);
}

}  // namespace zerevuviv
