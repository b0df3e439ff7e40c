// The PK fonts go to the user's cache only when the tree beside the
// programs cannot take them, and only for the default template.
#include "options/UserPkTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// Sets an environment variable for the lifetime of the object.
class TEnvironment {
 public:
  TEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~TEnvironment() {
    if (old_.empty())
      unsetenv(name_.c_str());
    else
      setenv(name_.c_str(), old_.c_str(), 1);
  }

 private:
  std::string name_, old_;
};

TEST(UserPkTree, OnlyAnUnwritableDefaultTreeMovesToTheUsersCache) {
  TempDir dir;
  const std::string writable = dir.MakeDir("programs") + "/";
  // Not even root may make a directory in a process's /proc entry.
  const std::string shared = "/proc/1/";
  TEnvironment cache("XDG_CACHE_HOME", "/home/user/.cache-x");
  struct Case {
    std::string pkTemplate, programDir, expected;
  };
  const std::vector<Case> cases = {
      {writable + "PIXEL/DPI$d", writable, writable + "PIXEL/DPI$d"},
      {shared + "PIXEL/DPI$d", shared, "/home/user/.cache-x/zerevuviv/PIXEL/DPI$d"},
      {"/opt/fonts/pk/DPI$d", shared, "/opt/fonts/pk/DPI$d"},  // chosen by the user
      {shared + "PIXEL/dpi$d", shared, shared + "PIXEL/dpi$d"},
  };
  for (const Case& c : cases) EXPECT_EQ(PkTemplateForUser(c.pkTemplate, c.programDir), c.expected) << c.pkTemplate;

  // Without XDG_CACHE_HOME, HOME's .cache; without either, nothing moves.
  TEnvironment noCache("XDG_CACHE_HOME", nullptr);
  {
    TEnvironment home("HOME", "/home/user");
    EXPECT_EQ(PkTemplateForUser(shared + "PIXEL/DPI$d", shared), "/home/user/.cache/zerevuviv/PIXEL/DPI$d");
  }
  TEnvironment noHome("HOME", nullptr);
  EXPECT_EQ(PkTemplateForUser(shared + "PIXEL/DPI$d", shared), shared + "PIXEL/DPI$d");
}

}  // namespace
}  // namespace zerevuviv
