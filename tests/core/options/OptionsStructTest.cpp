/*
 * Checks the round trip between viewer options and the text record an options dialog edits.
 * MakeOptionsStruct turns the numbers into field text, CheckOptionsStruct returns a bilingual
 * message when that text is unusable, and ApplyOptionsStruct writes it back and reports which
 * values changed. The tables pin the edges of each step: rounding, cutting to the field length,
 * and partly numeric text. The last test covers the wording shown after a save.
 */
#include "options/OptionsStruct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zerevuviv {
namespace {

struct OpeningCase {
  double resX;
  std::vector<std::string> entries;
  std::string selected;
};

// The standard entries stay in place and the current value is selected among them. Any other value
// is appended with two decimals, then cut to nine characters: 1234567.891 becomes "1234567.89" and
// then "1234567.8".
TEST(MakeOptionsStruct, ListsTheThreeResolutionsAndAnyOtherAsAFourth) {
  const std::vector<OpeningCase> cases = {
      {600, {"180", "300", "600"}, "600"},
      {180, {"180", "300", "600"}, "180"},
      {360, {"180", "300", "600", "360.00"}, "360.00"},
      {600.001, {"180", "300", "600", "600.00"}, "600.00"},  // only an exact 600 is the entry
      {1234567.891, {"180", "300", "600", "1234567.8"}, "1234567.8"},  // cut to the field
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.resX);
    TViewerOptions options;
    options.ResX = c.resX;
    const TOptionsStruct record = MakeOptionsStruct(options);
    EXPECT_EQ(record.resolutions, c.entries);
    EXPECT_EQ(record.resolution, c.selected);
  }
}

TEST(MakeOptionsStruct, ShowsPathsAndGammaAndStartsUnsaved) {
  TViewerOptions options;
  options.PkPathTemplate = "/p/DPI$d";
  options.FontDir = "/hz";
  options.Gamma = -1234.56789;
  const TOptionsStruct record = MakeOptionsStruct(options);
  EXPECT_EQ(record.pkPath, "/p/DPI$d");
  EXPECT_EQ(record.fontDir, "/hz");
  EXPECT_EQ(record.gamma, "-1234.567");  // "-1234.5679" cut to nine characters
  EXPECT_EQ(record.save, 0);
}

// One message pair per input pair, since the check reports a single problem even when both fields
// are bad.
struct CheckCase {
  std::string resolution, gamma;
  std::string english, chinese;  // empty: accepted
};

// The number at the start of the text decides, so "2x" counts as 2, while text without one is
// refused. Being above zero is not enough for a resolution, as "inf" fails, and "nan" is refused
// although it does not compare equal to zero.
TEST(CheckOptionsStruct, RefusesAResolutionNotAboveZeroAndAGammaOfZero) {
  const std::vector<CheckCase> cases = {
      {"300", "1.0000", "", ""},
      {"300", "-1", "", ""},                // a negative gamma is a valid curve
      {" 72.5dpi", "2x", "", ""},           // read as far as a number goes
      {"0", "1", "Invalid resolution!", "Invalid resolution!"},
      {"-5", "1", "Invalid resolution!", "Invalid resolution!"},
      {"abc", "1", "Invalid resolution!", "Invalid resolution!"},
      {"inf", "1", "Invalid resolution!", "Invalid resolution!"},
      {"300", "0", "Invalid gamma value!", "非法辉度修正值"},
      {"300", "gamma", "Invalid gamma value!", "非法辉度修正值"},
      {"300", "nan", "Invalid gamma value!", "非法辉度修正值"},
      {"0", "0", "Invalid gamma value!", "非法辉度修正值"},  // the gamma's message wins
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.resolution + " / " + c.gamma);
    TOptionsStruct record;
    record.resolution = c.resolution;
    record.gamma = c.gamma;
    const std::optional<TMessage> message = CheckOptionsStruct(record);
    // An assertion rather than an expectation, so a mismatch ends the test here.
    ASSERT_EQ(message.has_value(), !c.english.empty());
    if (message) {
      EXPECT_EQ(message->english, c.english);
      EXPECT_EQ(message->chinese, c.chinese);
    }
  }
}

struct ApplyCase {
  std::string resolution, gamma;
  bool resolutionChanged, gammaChanged;
};

// Changes are judged by number, not by spelling: "600.00" against a stored 600 reports no
// resolution change. The paths are replaced in each case, yet the result is checked only for
// resolution and gamma.
TEST(ApplyOptionsStruct, TakesTheFourSettingsAndSaysWhatChanged) {
  const std::vector<ApplyCase> cases = {
      {"600", "1.0000", false, false},
      {"300", "1.0000", true, false},
      {"600", "1.5", false, true},
      {"600.00", "-1", false, true},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.resolution + " / " + c.gamma);
    TViewerOptions options;  // 600 x 600, gamma 1
    TOptionsStruct record = MakeOptionsStruct(options);
    record.resolution = c.resolution;
    record.gamma = c.gamma;
    record.pkPath = "/new/pk";
    record.fontDir = "/new/hz";
    const TOptionsChange change = ApplyOptionsStruct(record, options);
    EXPECT_EQ(change.resolution, c.resolutionChanged);
    EXPECT_EQ(change.gamma, c.gammaChanged);
    // Exact comparison works here because both sides come from the same short decimal text.
    EXPECT_EQ(options.ResX, std::stod(c.resolution));
    EXPECT_EQ(options.ResY, options.ResX);
    EXPECT_EQ(options.Gamma, std::stod(c.gamma));
    EXPECT_EQ(options.PkPathTemplate, "/new/pk");
    EXPECT_EQ(options.FontDir, "/new/hz");
  }
}

// The record has one resolution, taken from ResX, so applying it unedited still moves ResY from
// 600 to 300. That must count as a change even though ResX stays at 300.
TEST(ApplyOptionsStruct, OneValueForBothAxesIsAChangeWhenTheyDiffered) {
  TViewerOptions options;
  options.ResX = 300;
  options.ResY = 600;
  TOptionsStruct record = MakeOptionsStruct(options);
  EXPECT_TRUE(ApplyOptionsStruct(record, options).resolution);
  EXPECT_EQ(options.ResY, 300);
}

// The flag picks the success or failure wording, and the path appears in quotes in both languages.
TEST(OptionsSaveMessage, NamesTheFileInBothLanguages) {
  const TMessage saved = OptionsSaveMessage(true, "/opt/z/zerevuviv.INI");
  EXPECT_EQ(saved.english, "Options saved in \"/opt/z/zerevuviv.INI\"");
  EXPECT_EQ(saved.chinese, "参数保存在文件\"/opt/z/zerevuviv.INI\"中");
  const TMessage failed = OptionsSaveMessage(false, "/opt/z/zerevuviv.INI");
  EXPECT_EQ(failed.english, "Cannot save options to \"/opt/z/zerevuviv.INI\"");
  EXPECT_EQ(failed.chinese, "写文件\"/opt/z/zerevuviv.INI\"失败");
}

}  // namespace
}  // namespace zerevuviv
