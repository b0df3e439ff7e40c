// The forward search's request line and the checks on its socket.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/ForwardSearch.h"
#include "editor/ViewerSocket.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

TEST(ForwardSearchLine, CarriesThePlaceAndRefusesAnythingElse) {
  const TSourceLocation place{"/home/u/my paper/a:b.tex", 12, 0};
  const auto back = ParseForwardSearchLine(ForwardSearchLine(place));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->file, place.file);
  EXPECT_EQ(back->line, 12);
  EXPECT_EQ(back->column, 0);
  for (const char* bad : {"", "forward-search 12 0 /a.tex", "forward-search 0 0 /a.tex\n", "forward-search x 0 /a\n",
                          "forward-search 1 -1 /a\n", "forward-search 1 0 \n", "hello 1 0 /a\n", "forward-search 1\n"})
    EXPECT_FALSE(ParseForwardSearchLine(bad)) << bad;
}

// The socket lies in the user's runtime directory only when no one else
// may enter it, and only a socket of this user's is taken for a viewer.
TEST(ViewerSocket, OnlyTheUsersOwnDirectoryAndSocketsAreUsed) {
  TempDir dir;
  const std::string document = dir.Write("paper.dvi", "x");
  const std::string runtime = dir.MakeDir("run");
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string before = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  chmod(runtime.c_str(), 0700);
  const QString path = ViewerSocketPath(QString::fromStdString(document));
  EXPECT_TRUE(path.startsWith(QString::fromStdString(runtime) + "/zerevuviv-"));
  // The same document by another name is the same viewer.
  EXPECT_EQ(ViewerSocketPath(QString::fromStdString(dir.Path() + "/./PAPER.dvi")), path);
  // A runtime directory others may enter is not used.
  chmod(runtime.c_str(), 0770);
  EXPECT_FALSE(ViewerSocketPath(QString::fromStdString(document)).startsWith(QString::fromStdString(runtime)));
  chmod(runtime.c_str(), 0700);
  // A plain file in the socket's place is no viewer.
  dir.Write("run/" + path.mid(int(runtime.size()) + 1).toStdString(), "");
  EXPECT_FALSE(IsOwnSocket(path));
  EXPECT_FALSE(SendForwardSearch(QString::fromStdString(document), TSourceLocation{"/a.tex", 1, 0}, 200));
  if (saved) setenv("XDG_RUNTIME_DIR", before.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace zerevuviv
