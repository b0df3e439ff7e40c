// While a session waits for a good version of its file, the errors of its
// quiet attempts are kept for the status line; questions and the box that
// waits for the font generator still reach the user.
#include "session/HoldingPlatform.h"

#include <gtest/gtest.h>

#include "support/ScriptedPlatform.h"

namespace zerevuviv {
namespace {

TEST(HoldingPlatform, HoldsOnlyErrorsAndKeepsTheFirst) {
  struct Box {
    const char* text;
    TBoxIcon icon;
    TBoxButtons buttons;
    bool shownWhileHolding;
  };
  const Box boxes[] = {
      {"Invalid DVI file", TBoxIcon::Information, TBoxButtons::Ok, false},
      {"Running \"makepk\" to generate missing PK fonts.", TBoxIcon::None, TBoxButtons::Ok, true},
      {"Warning: invalid Chinese character code ignored\n\nContinue?", TBoxIcon::Question, TBoxButtons::YesNo, true},
      {"Cannot open font file", TBoxIcon::Information, TBoxButtons::Ok, false},
  };
  for (bool hold : {false, true}) {
    SCOPED_TRACE(hold);
    ScriptedPlatform screen;
    THoldingPlatform holding(screen);
    holding.StartRecording(hold);
    std::size_t shown = 0;
    for (const Box& box : boxes) {
      holding.MessageBox(box.text, "caption", box.icon, box.buttons);
      if (!hold || box.shownWhileHolding) ++shown;
      ASSERT_EQ(screen.Boxes().size(), shown) << box.text;
    }
    EXPECT_EQ(holding.FirstError(), "Invalid DVI file");
    holding.StopHolding();
    holding.MessageBox("Cannot print", "caption", TBoxIcon::Information, TBoxButtons::Ok);
    EXPECT_EQ(screen.LastBoxText(), "Cannot print");
    holding.StartRecording(true);
    EXPECT_EQ(holding.FirstError(), "");
  }
}

}  // namespace
}  // namespace zerevuviv
