/*
 * Checks the strict number readers, which return how many characters they took or 0 on failure,
 * and the lenient ones, which take a leading number and ignore what follows. It also checks the
 * unit table, the rounding helpers and the directory separator helper. Tables pair each input with
 * its expected result, and SCOPED_TRACE names the row that fails in the parsing tests. The strict
 * tests preset the output with a sentinel, to see that a refused text leaves it alone. The decimal
 * test runs under a locale with a decimal comma, which a helper class sets for its lifetime.
 */
#include "options/NumberParsing.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "messages/Message.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

struct NumberCase {
  std::string text;
  char separator;
  int consumed;  // 0: failure
  double value;
};

TEST(ParseNumber, GrammarSeparatorAndCount) {
  // 10 to the 400th lies beyond the largest double, about 1.8e308, and is refused, while the
  // fraction 1e-401 lies below the smallest one and is accepted as 0. The fraction has 403
  // characters, so its expected count is 404.
  const std::string tooBig = "1" + std::string(400, '0');
  const std::string tinyFraction = "0." + std::string(400, '0') + "1";
  const std::vector<NumberCase> cases = {
      {"300", ':', 3, 300},          // end of text: not counted
      {"300:600", ':', 4, 300},      // the separator is counted
      {"300:", ':', 4, 300},
      {"  1.5  :x", ':', 8, 1.5},    // spaces before and after the run count
      {"-2.5", 0, 5, -2.5},          // separator 0: the terminating position counts
      {".5", 0, 3, 0.5},
      {"5.", 0, 3, 5},
      {".", 0, 2, 0},
      {"5x", 'X', 2, 5},             // separator compared in upper case
      {"5X", 'x', 2, 5},
      {"007", 0, 4, 7},
      {tinyFraction, 0, static_cast<int>(tinyFraction.size()) + 1, 0},
      {"300x", ':', 0, 0},
      {"300:", 0, 0, 0},
      {"1.2.3", 0, 0, 0},            // two points
      {"", 0, 0, 0},
      {"-", 0, 0, 0},
      {"- 5", 0, 0, 0},
      {"+5", 0, 0, 0},               // no plus sign
      {"\t5", 0, 0, 0},              // only spaces are skipped
      {"12 34", 0, 0, 0},
      {"1e5", 0, 0, 0},
      {tooBig, 0, 0, 0},             // does not fit a double
  };
  for (const NumberCase& c : cases) {
    // The separator shows as its character code, since std::to_string takes the char as an int: 58
    // for ':'. The cut keeps rows of 400 digits readable.
    SCOPED_TRACE("\"" + c.text.substr(0, 20) + "\" separator " + std::to_string(c.separator));
    double value = -99;
    EXPECT_EQ(ParseNumber(c.text.c_str(), c.separator, value), c.consumed);
    EXPECT_DOUBLE_EQ(value, c.consumed != 0 ? c.value : -99);  // untouched on failure
  }
}

struct IntegerCase {
  std::string text;
  char separator;
  int consumed;
  std::int16_t value;
};

// The number must fit -32768 to 32767, and one step outside is a failure, not a clamp. For
// "32767,9" the count is 6, five digits and the comma, so adding it to the text pointer leads to
// the 9.
TEST(ParseInteger, DigitsOnlyAndSixteenBits) {
  const std::vector<IntegerCase> cases = {
      {"12", 0, 3, 12},
      {"-32768", 0, 7, -32768},
      {"32767,9", ',', 6, 32767},
      {"  7 ,", ',', 5, 7},
      {"-0", 0, 3, 0},
      {"32768", 0, 0, 0},
      {"-32769", 0, 0, 0},
      {"99999999999999999999", 0, 0, 0},
      {"1.5", 0, 0, 0},
      {".", 0, 0, 0},
      {"", 0, 0, 0},
      {"12;", ',', 0, 0},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    std::int16_t value = -99;
    EXPECT_EQ(ParseInteger(c.text.c_str(), c.separator, value), c.consumed);
    EXPECT_EQ(value, c.consumed != 0 ? c.value : -99);
  }
}

// The unit is an index into LengthUnits, such as 5 for cm, 6 for mm and 3 for in, so reordering
// that table changes these rows.
struct LengthCase {
  std::string text;
  char separator;
  int consumed;
  double value;
  int unit;
};

// A missing number counts as 1 and a missing unit as cm, so an empty text is 1 cm. Unlike in
// ParseNumber, the terminating position counts even when the separator asked for is absent: "2"
// with ':' gives 2 here, while "300" with ':' gives 3 there.
TEST(ParseLength, ValueUnitAndSeparator) {
  const std::vector<LengthCase> cases = {
      {"2mm:0.5in", ':', 4, 2, 6},
      {"0.5in", 0, 6, 0.5, 3},
      {"PX:px", ':', 3, 1, 0},        // no number: 1
      {"2:3", ':', 2, 2, 5},          // no unit: cm
      {"2", ':', 2, 2, 5},            // separator absent: up to the end
      {"", 0, 1, 1, 5},
      {" -1.5 cm ", 0, 10, -1.5, 5},
      {"+3Pt", 0, 5, 3, 1},
      {"-", 0, 2, -1, 5},
      {"2.5.1mm", 0, 8, 2.5, 6},      // the run's value stops at a second point
      {"\t4\tdd\t,", ',', 7, 4, 7},   // every blank is skipped
      {"2ft", 0, 0, 0, 0},
      {"2 c m", 0, 0, 0, 0},
      {"2cmx", 0, 0, 0, 0},
      {"2c", 0, 0, 0, 0},
      {"cm2", 0, 0, 0, 0},
      {"1" + std::string(400, '0') + "cm", 0, 0, 0, 0},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE("\"" + c.text.substr(0, 20) + "\"");
    // No accepted row expects -99 or unit 9, so a write made before a refusal would show.
    TLength length{-99, 9};
    EXPECT_EQ(ParseLength(c.text.c_str(), c.separator, length), c.consumed);
    if (c.consumed != 0) {
      EXPECT_DOUBLE_EQ(length.value, c.value);
      EXPECT_EQ(length.unit, c.unit);
    } else {
      EXPECT_EQ(length.value, -99);
      EXPECT_EQ(length.unit, 9);
    }
  }
}

TEST(ParseLength, EveryUnitNameInEitherCase) {
  for (int i = 0; i < LengthUnitCount; ++i) {
    const std::string name = LengthUnits[i].name;
    // The spellings are built from exactly two characters, so this holds only while unit names
    // have two letters.
    const std::string upper = {ToUpperAscii(name[0]), ToUpperAscii(name[1])};
    const std::string mixed = {ToUpperAscii(name[0]), name[1]};
    for (const std::string& spelled : {name, upper, mixed}) {
      SCOPED_TRACE(spelled);
      TLength length;
      ASSERT_NE(ParseLength(("3" + spelled).c_str(), 0, length), 0);
      EXPECT_EQ(length.unit, i);
      EXPECT_EQ(length.value, 3);
    }
  }
}

TEST(LengthUnits, SizesAgreeWithTeX) {
  const auto inches = [](const char* name) {
    for (const TLengthUnit& unit : LengthUnits) {
      if (std::string(unit.name) == name) return unit.inchesPerUnit;
    }
    // An ASSERT cannot stand in a function that returns a value, so an unknown name is recorded as
    // a failure and the 0 returned makes the comparison fail too.
    ADD_FAILURE() << "no unit " << name;
    return 0.0;
  };
  // The named constants must stay the indices of their rows; nothing but this check ties them to
  // the table.
  EXPECT_STREQ(LengthUnits[UnitPx].name, "px");
  EXPECT_STREQ(LengthUnits[UnitCm].name, "cm");
  EXPECT_DOUBLE_EQ(inches("in"), 1.0);
  EXPECT_DOUBLE_EQ(inches("pt") * 72.27, 1.0);
  EXPECT_DOUBLE_EQ(inches("pc"), 12 * inches("pt"));
  EXPECT_DOUBLE_EQ(inches("bp") * 72, 1.0);
  EXPECT_DOUBLE_EQ(inches("cm") * 2.54, 1.0);
  EXPECT_DOUBLE_EQ(inches("mm") * 10, inches("cm"));
  // The products avoid a rounded quotient: 1157 dd are 1238 pt.
  EXPECT_DOUBLE_EQ(inches("dd") * 1157, 1238 * inches("pt"));
  EXPECT_DOUBLE_EQ(inches("cc"), 12 * inches("dd"));
  EXPECT_DOUBLE_EQ(inches("sp") * 65536, inches("pt"));
}

// Values outside the target type are held at its limits and NaN gives 0. So 40000.4 is 40000 as a
// long but 32767 as a short.
TEST(Rounding, HalvesAwayFromZeroAndLimits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    std::int32_t asLong;
    std::int16_t asShort;
  } cases[] = {
      {2.5, 3, 3},       {-2.5, -3, -3},   {2.4999, 2, 2},          {-0.5, -1, -1},
      {0.49, 0, 0},      {-0.49, 0, 0},    {40000.4, 40000, 32767}, {-32768.4, -32768, -32768},
      {-40000, -40000, -32768},            {1e12, 2147483647, 32767},
      {-1e12, -2147483647 - 1, -32768},    {nan, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundLong(c.value), c.asLong);
    EXPECT_EQ(RoundShort(c.value), c.asShort);
  }
}

// An empty path stays empty, since a lone "/" would turn a relative name into one at the root. A
// colon and a backslash count as separators too.
TEST(AppendDirSeparator, OnlyWhereNoSeparatorEnds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"fonts", "fonts/"}, {"fonts/", "fonts/"}, {"C:", "C:"}, {"a\\", "a\\"}, {"/", "/"},
  };
  for (const auto& [path, expected] : cases) {
    std::string text = path;
    AppendDirSeparator(text);
    EXPECT_EQ(text, expected) << "from \"" << path << "\"";
  }
}

}  // namespace
}  // namespace zerevuviv

namespace zerevuviv {
namespace {

// Switches LC_NUMERIC to a German locale (decimal comma), made with
// localedef when the system has none, and back.
class TDecimalCommaLocale {
 public:
  TDecimalCommaLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by its next call, so it is copied first.
    previous_ = current != nullptr ? current : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return;
    // The locale is compiled into the temporary directory, and LOCPATH then sends setlocale there.
    // If localedef fails, the locale stays as it was and Active tells the test so.
    const std::string command = "localedef -i de_DE -f UTF-8 " + dir_.Path() + "/de_DE.UTF-8 2>/dev/null";
    if (std::system(command.c_str()) != 0) return;
    setenv("LOCPATH", dir_.Path().c_str(), 1);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  }
  // Runs before dir_ is destroyed, so the old locale is back while the compiled files still exist.
  ~TDecimalCommaLocale() {
    std::setlocale(LC_NUMERIC, previous_.c_str());
    unsetenv("LOCPATH");
  }
  bool Active() const { return std::localeconv()->decimal_point[0] == ','; }

 private:
  TempDir dir_;
  std::string previous_;
};

TEST(LeadingDecimal, ReadsAsAtofDoesInTheCLocale) {
  // Must live to the end of the test: atof itself would read "2,5" as 2.5 and "0.5" as 0 under
  // this locale.
  const TDecimalCommaLocale comma;
  ASSERT_TRUE(comma.Active()) << "localedef could not make a locale with a decimal comma";
  const std::vector<std::pair<std::string, double>> cases = {
      {"0.5", 0.5}, {"  -1.25x", -1.25}, {"+3", 3}, {"1e2", 100}, {".5.5", 0.5},
      {"", 0},      {"abc", 0},          {"-", 0},  {"2,5", 2},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_DOUBLE_EQ(LeadingDecimal(text.c_str()), value);
  }
  // Too large a number becomes infinity here, where ParseNumber refuses it.
  EXPECT_TRUE(std::isinf(LeadingDecimal("1e999")));
  // And numbers are written the way they are read back.
  EXPECT_EQ(Format("-R%0.2lf", 600.0), "-R600.00");
}

// Numbers outside 32 bits are held at the nearest limit, and a text without leading digits gives
// 0.
TEST(LeadingInteger, ReadsAsAtolDoesHeldAt32Bits) {
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"12", 12},          {"  -7pages", -7},          {"+4", 4},       {"x3", 0}, {"", 0},
      {"99999999999", std::numeric_limits<std::int32_t>::max()}, {"-99999999999", std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(LeadingInteger(text.c_str()), value);
  }
}

}  // namespace
}  // namespace zerevuviv
