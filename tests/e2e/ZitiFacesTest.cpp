// The Chinese fonts the set-up makes in HZFONTS beside the programs: a plain
// TeX document that writes in zitis A to H renders ink in every character,
// each ziti drawn from the face of its style.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <sys/stat.h>

#include "support/Json.h"
#include "support/PngReader.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

using test::JsonValue;

// Level-1 characters, level-2 characters (亍, 摺) and punctuation of the
// symbol rows in every ziti.
const char* const Source = R"(\input cctex.tex
\nopagenumbers \parindent=0pt
\ziti{A}宋体汉字亍摺，\par
\ziti{B}黑体汉字亍摺。\par
\ziti{C}楷体汉字亍摺、\par
\ziti{D}仿宋汉字亍摺；\par
\ziti{E}第五汉字亍摺！\par
\ziti{F}第六汉字亍摺？\par
\ziti{G}第七汉字亍摺：\par
\ziti{H}第八汉字亍摺“\par
\bye
)";

// The face files of each ziti's level-1 and level-2 slots, in the order of
// the style cycle song, hei, kai, fang.
const char* const FaceOfZiti[] = {"UMING", "ZENHEI", "UKAI", "GBSN", "UMING", "ZENHEI", "UKAI", "GBSN"};
constexpr int Zitis = 8;
constexpr int CharactersPerLine = 7;

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

class ZitiFacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveProgram("tex") || !test::HaveProgram("pltotf")) GTEST_SKIP() << "tex and pltotf of TeX Live";
    ASSERT_TRUE(Exists(test::BinDir() + "/HZFONTS/ccfonts.def")) << "scripts/setup makes HZFONTS";
    const std::string tfmDir = dir_.File("texmf/fonts/tfm");
    const test::ProcessResult tfm =
        test::RunProcess({"bash", std::string(ZEREVUVIV_SOURCE_DIR) + "/scripts/make-cctfm", "-d", tfmDir, "10"});
    ASSERT_EQ(tfm.exitCode, 0) << tfm.err;
    const test::ProcessResult converted =
        test::RunProcess({test::BinDir() + "/cctex", "-e", "-o", dir_.File("doc.tex"), dir_.Write("doc.utf8", Source)});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    const test::ProcessResult tex = test::RunProcess(
        {"tex", "-interaction=nonstopmode", "-halt-on-error", "doc.tex"},
        {"TEXINPUTS=.:" + std::string(ZEREVUVIV_SOURCE_DIR) + "/examples//:", "TFMFONTS=" + tfmDir + "//:"},
        dir_.Path());
    ASSERT_EQ(tex.exitCode, 0) << tex.out << tex.err;
    dvi_ = dir_.File("doc.dvi");
  }

  // The viewer's defaults: fonts from HZFONTS beside the program.
  test::ProcessResult Render(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "-e", "-R600"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(dvi_);
    return test::RunProcess(argv, {"ZEREVUVIVOPTS="});
  }

  TempDir dir_;
  std::string dvi_;
};

TEST_F(ZitiFacesTest, EveryCharacterOfZitisAToHHasInkFromItsStylesFace) {
  const test::ProcessResult info = Render({"--info"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  const JsonValue fonts = test::ParseJson(info.out)["cc_fonts"];
  ASSERT_EQ(fonts.items.size(), 1u);
  std::map<int, std::string> sources;
  for (const JsonValue& slot : fonts[0]["slots"].items) sources[int(slot["slot"].Int())] = slot["source"].text;
  for (int z = 1; z <= Zitis; ++z) {
    SCOPED_TRACE(std::string("ziti ") + char('@' + z));
    const std::string face = std::string("/HZFONTS/") + FaceOfZiti[z - 1];
    EXPECT_NE(sources[2 * z].find(face + "1.HZ"), std::string::npos) << sources[2 * z];
    EXPECT_NE(sources[2 * z + 1].find(face + "2.HZ"), std::string::npos) << sources[2 * z + 1];
  }
  EXPECT_NE(sources[1].find("/HZFONTS/SYMBOL.HZ"), std::string::npos) << sources[1];

  const test::ProcessResult page = Render({"--dump-page=0"});
  ASSERT_EQ(page.exitCode, 0) << page.err;
  ASSERT_EQ(Render({"-Z1", "-B0px:0px", "--output=" + dir_.File("page.png")}).exitCode, 0);
  test::GreyImage image;
  ASSERT_TRUE(test::ReadPngGrey(dir_.File("page.png"), image));

  std::istringstream lines(page.out);
  std::string line;
  int hanzi = 0;
  while (std::getline(lines, line)) {
    const JsonValue item = test::ParseJson(line);
    if (item["type"].text != "ItemHanzi") continue;
    const int z = 1 + hanzi / CharactersPerLine;
    SCOPED_TRACE(std::string("ziti ") + char('@' + z) + ", character " + std::to_string(hanzi % CharactersPerLine));
    const int slot = int(item["slot"].Int());
    EXPECT_TRUE(slot == 1 || slot / 2 == z) << slot;
    // The DVI origin is the image's (0, 0) without margins.
    long dark = 0;
    for (std::int64_t y = item["y"].Int(); y < item["y"].Int() + item["height"].Int(); ++y)
      for (std::int64_t x = item["x"].Int(); x < item["x"].Int() + item["width"].Int(); ++x)
        dark += image.At(int(x), int(y)) < 128;
    EXPECT_GE(dark, 40) << "a blank character";
    ++hanzi;
  }
  EXPECT_EQ(hanzi, Zitis * CharactersPerLine);
}

}  // namespace
}  // namespace zerevuviv
