// The places documents were left at: found again by path, newest first, at
// most a hundred, a damaged file read as far as it reads.
#include "session/RememberedPlaces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/TempDir.h"

namespace zerevuviv {
namespace {

std::string ReadText(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RememberedPlaces, FoundAgainByTheDocumentsPathNewestFirst) {
  TempDir dir;
  // The test creates neither these folders nor the file: Find must cope without them, and the
  // first Remember has to make them.
  const TRememberedPlaces places(dir.Path() + "/state/zerevuviv/places");
  const std::string a = dir.Write("a.dvi", "x"), b = dir.Write("b.dvi", "x");
  EXPECT_FALSE(places.Find(a));
  ASSERT_TRUE(places.Remember(a, {3, 0.25, 1, 7}));
  ASSERT_TRUE(places.Remember(b, {0, 1.0 / 3, 0, 0}));
  // A second entry for the same document replaces the first and moves ahead of b, as the first
  // line of the file shows further down.
  ASSERT_TRUE(places.Remember(a, {4, 0.5, 2, 9}));
  const auto found = places.Find(dir.Path() + "/./a.dvi");  // any name of the file
  ASSERT_TRUE(found);
  EXPECT_EQ(found->pageIndex, 4);
  EXPECT_EQ(found->zoom, 0.5);
  EXPECT_EQ(found->scrollX, 2);
  EXPECT_EQ(found->scrollY, 9);
  // 1/3 has no exact decimal form, so the file must hold enough digits to give back the same
  // double.
  EXPECT_EQ(places.Find(b)->zoom, 1.0 / 3) << "the zoom comes back exactly";
  const std::string text = ReadText(dir.Path() + "/state/zerevuviv/places");
  EXPECT_EQ(text.substr(0, text.find('\n')), "4 0.5 2 9 " + TRememberedPlaces::KeyOf(a));
  EXPECT_FALSE(places.Find(dir.Path() + "/missing.dvi"));
  // An empty path for the places file makes Remember fail.
  EXPECT_FALSE(TRememberedPlaces(std::string()).Remember(a, {}));
}

TEST(RememberedPlaces, KeepsTheLastHundredAndPassesOverDamagedLines) {
  TempDir dir;
  // The lines are damaged in different ways: no numbers, a relative path, a negative page, a zoom
  // that is not a number, and no path.
  const std::string file = dir.Write("places",
                                     "garbage\n"
                                     "1 0.5 0 0 relative.dvi\n"
                                     "-1 0.5 0 0 /negative.dvi\n"
                                     "2 nan 0 0 /nan.dvi\n"
                                     "2 0.5 0 0\n");
  const TRememberedPlaces places(file);
  std::vector<std::string> documents;
  for (int i = 0; i < int(TRememberedPlaces::Limit) + 5; ++i) {
    documents.push_back(dir.Write("doc" + std::to_string(i) + ".dvi", "x"));
    ASSERT_TRUE(places.Remember(documents.back(), {i, 0.2, 0, 0}));
  }
  // Limit + 5 documents were remembered, so the first five have been pushed out by newer ones.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(places.Find(documents[std::size_t(i)])) << i;
  for (std::size_t i = 5; i < documents.size(); ++i) EXPECT_EQ(places.Find(documents[i])->pageIndex, int(i));
  const std::string text = ReadText(file);
  // The count is exactly Limit, so the damaged lines are not carried over when the file is written
  // again.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), long(TRememberedPlaces::Limit));
  // A name with a line break cannot stand on a line.
  const std::string odd = dir.Write("odd\nname.dvi", "x");
  EXPECT_FALSE(places.Remember(odd, {1, 0.2, 0, 0}));
}

}  // namespace
}  // namespace zerevuviv
