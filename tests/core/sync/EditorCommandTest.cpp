/*
 * Checks, on plain strings, how an editor template becomes an argument list and how the requests
 * of the command line are parsed. A template is split into words first, and the marks for file,
 * line and column are replaced inside the finished words, so a file name stays one argument
 * whatever it contains. Failure is an empty optional, which the tests keep apart from an empty
 * result.
 */
#include "sync/EditorCommand.h"

#include <gtest/gtest.h>

#include "sync/SyncRequests.h"

namespace zerevuviv {
namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandWords, SplitsAsAShellWouldWithoutExpanding) {
  // Three outcomes must stay distinct: empty text gives no words, a pair of quotes gives one empty
  // word, and an unclosed quote gives no list at all. Within double quotes a backslash escapes a
  // quote or a dollar sign but stays in front of q.
  const std::vector<std::pair<std::string, std::optional<Words>>> cases = {
      {"emacsclient -n +%l %f", Words{"emacsclient", "-n", "+%l", "%f"}},
      {"  a\t b \n", Words{"a", "b"}},
      {"'my editor' \"+%l\" %f", Words{"my editor", "+%l", "%f"}},
      {"a\\ b c\\\\d", Words{"a b", "c\\d"}},
      {"\"x \\\"y\\\" \\$HOME \\q\"", Words{"x \"y\" $HOME \\q"}},
      {"'$HOME' $HOME ~/bin/ed * `id` $(id) ;", Words{"$HOME", "$HOME", "~/bin/ed", "*", "`id`", "$(id)", ";"}},
      {"ab'cd'\"ef\"", Words{"abcdef"}},
      {"''", Words{""}},
      {"", Words{}},
      {"'open", std::nullopt},
      {"\"open", std::nullopt},
  };
  for (const auto& [text, words] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SplitCommandWords(text), words);
  }
}

TEST(EditorArguments, ReplacesThePlaceInEachWord) {
  const TSourceLocation place{"/home/u/my paper/ch 1.tex", 42, 7};
  EXPECT_EQ(EditorArguments("emacsclient +%l:%c %f", place),
            (Words{"emacsclient", "+42:7", "/home/u/my paper/ch 1.tex"}));
  // A doubled percent sign gives one, while an unknown mark and a lone percent sign at the end
  // stay as written.
  EXPECT_EQ(EditorArguments("ed --line=%l --file=%f 100%% %x %", place),
            (Words{"ed", "--line=42", "--file=/home/u/my paper/ch 1.tex", "100%", "%x", "%"}));
  // A file name cannot bring words or quotes of its own.
  const TSourceLocation odd{"/tmp/a' b;$(rm)", 3, -1};
  EXPECT_EQ(EditorArguments("vi '+%l' \"%f\"", odd), (Words{"vi", "+3", "/tmp/a' b;$(rm)"}));
  // The column of -1 in this place comes out as 1.
  EXPECT_EQ(EditorArguments("kate -c %c %f", odd), (Words{"kate", "-c", "1", "/tmp/a' b;$(rm)"}));
  // Blank text splits into an empty list, but here that is a failure, since no word is left to
  // name a program.
  EXPECT_EQ(EditorArguments("   ", place), std::nullopt);
  EXPECT_EQ(EditorArguments("vi 'open", place), std::nullopt);
}

TEST(ChooseEditorTemplate, CommandLineThenVariableThenOptionsFile) {
  EXPECT_EQ(ChooseEditorTemplate(std::string("a"), "b", "c"), "a");
  EXPECT_EQ(ChooseEditorTemplate(std::nullopt, "b", "c"), "b");
  // An empty string counts as not given, so the choice falls through to the next source.
  EXPECT_EQ(ChooseEditorTemplate(std::string(), "", "c"), "c");
  EXPECT_EQ(ChooseEditorTemplate(std::nullopt, nullptr, "c"), "c");
  EXPECT_EQ(ChooseEditorTemplate(std::nullopt, nullptr, ""), std::nullopt);
}

TEST(SyncRequests, ParseTheCommandLinesForms) {
  const auto source = ParseSourceRequest("12:3:dir/my:file.tex");
  ASSERT_TRUE(source);
  // Only the first two colons separate, so the file name may hold more of them.
  EXPECT_EQ(source->line, 12);
  EXPECT_EQ(source->column, 3);
  EXPECT_EQ(source->file, "dir/my:file.tex");
  for (const char* bad : {"", "12", "12:3", "12:3:", "0:0:a.tex", "x:0:a.tex", "1:-1:a.tex", "99999999999:0:a", " 1:0:a"})
    EXPECT_FALSE(ParseSourceRequest(bad)) << bad;

  const auto point = ParsePagePointRequest("2:100.5:-3");
  ASSERT_TRUE(point);
  EXPECT_EQ(point->page, 2);
  EXPECT_DOUBLE_EQ(point->x, 100.5);
  EXPECT_DOUBLE_EQ(point->y, -3);
  // Being readable as a floating-point number is not enough: nan, inf and 1e9 are refused too.
  for (const char* bad : {"", "1:2", "-1:2:3", "1:2:3:4", "1:nan:3", "1:2:inf", "1:1e9:3", "1::3", "70000:1:1"})
    EXPECT_FALSE(ParsePagePointRequest(bad)) << bad;
}

}  // namespace
}  // namespace zerevuviv
