// Text from documents shown in messages: no terminal controls get through.
#include <gtest/gtest.h>

#include <string>

#include "platform/PrintableText.h"

namespace zerevuviv {
namespace {

TEST(PrintableText, ControlsAndBrokenUtf8BecomeEscapes) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"cmr10", "cmr10"},
      {"c:\\pics\\fig1.bmf", "c:\\pics\\fig1.bmf"},
      {"宋体 cmr10", "宋体 cmr10"},                                         // printable UTF-8 stays
      {"x\x1b]0;owned\x07y", "x\\x1B]0;owned\\x07y"},                      // a title-setting sequence
      {"a\nb\rc\td\x7f", "a\\x0Ab\\x0Dc\\x09d\\x7F"},                      // no faked lines
      {"\xc2\x9b" "31m", "\\xC2\\x9B31m"},                                 // C1 CSI as UTF-8
      {"\x9b" "31m", "\\x9B31m"},                                          // C1 CSI as a raw byte
      {"\xe5\xae", "\\xE5\\xAE"},                                          // cut sequence
      {"\xc0\xaf", "\\xC0\\xAF"},                                          // overlong "/"
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                                 // surrogate
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(PrintableText(c.text), c.shown);
  }
}

}  // namespace
}  // namespace zerevuviv
