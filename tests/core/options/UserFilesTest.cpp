// Where the user's own settings are read from and where saves go.
#include "options/UserFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/TempDir.h"

namespace zerevuviv {
namespace {

TEST(UserFiles, TheDirectoriesFollowTheXdgVariablesOrHome) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored
  setenv("HOME", "/home/reader", 1);
  EXPECT_EQ(UserOptionsFilePath(), "/x/config/zerevuviv/zerevuviv.INI");
  EXPECT_EQ(UserAssignmentFilePath(), "/x/config/zerevuviv/zerevuviv.FNT");
  EXPECT_EQ(UserStateDir(), "/home/reader/.local/state/zerevuviv");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(UserConfigDir(), "/home/reader/.config/zerevuviv");
  unsetenv("HOME");
  EXPECT_EQ(UserConfigDir(), "");
  unsetenv("XDG_STATE_HOME");
  setenv("HOME", home.c_str(), 1);
}

TEST(UserFiles, SavesGoBesideTheProgramUnlessTheUserMayNotWriteThereOrHasOwnFile) {
  TempDir dir;
  const std::string program = dir.MakeDir("lib") + "/zerevuviv.INI";
  const std::string user = dir.Path() + "/config/zerevuviv/zerevuviv.INI";
  EXPECT_EQ(SavePathFor(program, user), program);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/config"));
  EXPECT_EQ(SavePathFor(program, std::string()), program) << "no home: beside the program";
  // Once the user has a file of their own it is the one that counts.
  dir.Write("config/zerevuviv/zerevuviv.INI", "-e\n");
  EXPECT_EQ(SavePathFor(program, user), user);
  std::filesystem::remove_all(dir.Path() + "/config");
  // A program directory the user may not write (here: a file in the way).
  const std::string blocked = dir.Write("blocked", "x") + "/zerevuviv.INI";
  EXPECT_EQ(SavePathFor(blocked, user), user);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/config/zerevuviv")) << "made for the save";
  EXPECT_EQ(std::filesystem::status(dir.Path() + "/config/zerevuviv").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace zerevuviv
