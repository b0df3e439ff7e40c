// The searches between the page and the source, and the hyperlinks, on an
// article of a few pages compiled by the real latex: zerevuviv-render's
// --synctex-view and --synctex-edit agree with TeX Live's own `synctex view`
// and `synctex edit` at every paragraph start, source specials give the
// line dvitype shows them at, and --links lists every \ref, \cite, \href and
// table-of-contents line of hyperref's dvips and hypertex drivers with the
// page dvitype shows its destination on.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <iomanip>
#include <regex>
#include <set>
#include <sstream>

#include "support/DviPixels.h"
#include "support/Json.h"
#include "support/PkTree.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

using test::JsonValue;

constexpr int Dpi = 600;

const char* const Words[] = {"the",   "viewer", "shows", "every", "page", "of",     "a",    "document",
                             "while", "TeX",    "writes", "it",   "again", "quickly", "and", "exactly"};

// One paragraph: a long line of words, then a reference, a citation and a
// web link.
std::string Paragraph(int section, int number) {
  std::ostringstream text;
  text << "Paragraph " << number << " of section " << section << ":";
  for (int i = 0; i < 90; ++i) text << " " << Words[(i * 7 + number + section) % 16];
  text << ". See Section~\\ref{sec:" << (section % 4) + 1 << "} and~\\cite{book" << number % 2 << "}, or \\href{"
       << "https://example.org/s" << section << "p" << number << "}{the site}.";
  return text.str();
}

// The article's files and the lines its paragraphs start on.
struct Article {
  std::string main, part;
  std::vector<int> mainStarts, partStarts;
};

void AddSection(std::vector<std::string>& lines, std::vector<int>& starts, int section) {
  lines.push_back("\\section{Section number " + std::to_string(section) + "}\\label{sec:" + std::to_string(section) + "}");
  for (int p = 1; p <= 4; ++p) {
    lines.push_back("");
    lines.push_back(Paragraph(section, p));
    starts.push_back(int(lines.size()));
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Without hyperref a web link is its text.
const char* const NoHyperref = "\\newcommand\\href[2]{#2}";

// `package` is the \usepackage line (hyperref with its driver) or NoHyperref.
Article MakeArticle(const std::string& package) {
  Article article;
  std::vector<std::string> main = {"\\documentclass{article}", package, "\\begin{document}", "\\tableofcontents"};
  AddSection(main, article.mainStarts, 1);
  AddSection(main, article.mainStarts, 2);
  main.push_back("\\input{part}");
  for (const std::string& line : {"\\begin{thebibliography}{9}", "\\bibitem{book0} A. Author, A Book.",
                                  "\\bibitem{book1} B. Author, Another Book.", "\\end{thebibliography}",
                                  "\\end{document}"})
    main.push_back(line);
  std::vector<std::string> part;
  AddSection(part, article.partStarts, 3);
  AddSection(part, article.partStarts, 4);
  article.main = Joined(main);
  article.part = Joined(part);
  return article;
}

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : path;
}

// What `synctex view` or `synctex edit` prints first, "Key:value" per line.
std::map<std::string, std::string> FirstRecord(const std::string& output) {
  std::map<std::string, std::string> record;
  std::istringstream lines(output);
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (line == "SyncTeX result begin") inside = true;
    if (!inside) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    if (record.count(key)) break;  // the second record begins
    record[key] = line.substr(colon + 1);
  }
  return record;
}

// A paragraph's first line, as given to synctex and to us.
struct Start {
  std::string file;
  int line;
};

class SourceAndLinksTexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"latex", "dvitype", "synctex", "gzip"})
      if (!test::HaveProgram(program)) GTEST_SKIP() << program << " of TeX Live";
    pkTemplate_ = test::PrivatePkTree(dir_.Path());
  }

  std::string Compile(const std::string& name, const std::string& package, const std::vector<std::string>& options,
                      Article* made = nullptr) {
    const Article article = MakeArticle(package);
    dir_.Write("part.tex", article.part);
    std::string log;
    const std::string dvi = test::CompileLatexWith(dir_.Path(), name, article.main, options, 2, &log);
    EXPECT_FALSE(dvi.empty()) << log;
    if (made) *made = article;
    const test::DvitypeUnits units = test::RunDvitypeUnits(dvi);
    EXPECT_TRUE(units.ok);
    factor_ = test::PixelFactor(units.num, units.den, units.mag, Dpi);
    return dvi;
  }

  test::ProcessResult Render(const std::vector<std::string>& action, const std::string& document) const {
    std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "-e", "-R600", "-P" + pkTemplate_};
    argv.insert(argv.end(), action.begin(), action.end());
    argv.push_back(document);
    return test::RunProcess(argv, {"ZEREVUVIVOPTS="}, dir_.Path());
  }

  std::vector<JsonValue> RenderLines(const std::vector<std::string>& action, const std::string& document) const {
    const test::ProcessResult result = Render(action, document);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return test::ParseJsonLines(result.out);
  }

  double Pixels(double dviUnits) const { return dviUnits * double(factor_) / 4294967296.0; }
  void ExpectAgreement(const std::string& stem, const std::vector<Start>& starts, std::set<int>& pages,
                       int& placed);

  TempDir dir_;
  std::string pkTemplate_;  // fonts the article needs are made here, not in the build's tree
  std::uint64_t factor_ = 0;
};

// The SyncTeX header's offsets: what `synctex view` adds to TeX's scaled
// points before it turns them into big points.
struct SyncTexHeader {
  double unit = 1, xOffset = 0, yOffset = 0, magnification = 1000;
};

SyncTexHeader ReadHeader(const std::string& gzFile) {
  const test::ProcessResult text = test::RunProcess({"gzip", "-dc", gzFile});
  SyncTexHeader header;
  std::smatch m;
  if (std::regex_search(text.out, m, std::regex("\nUnit:(-?\\d+)"))) header.unit = std::stod(m[1]);
  if (std::regex_search(text.out, m, std::regex("\nX Offset:(-?\\d+)"))) header.xOffset = std::stod(m[1]);
  if (std::regex_search(text.out, m, std::regex("\nY Offset:(-?\\d+)"))) header.yOffset = std::stod(m[1]);
  if (std::regex_search(text.out, m, std::regex("\nMagnification:(\\d+)"))) header.magnification = std::stod(m[1]);
  return header;
}

// At each start: a box of --synctex-view holds the point `synctex view`
// gives, and --synctex-edit there names the file and line `synctex edit`
// names. The pages the starts stand on are collected; starts synctex
// places nowhere are counted in `placed` only when it places them.
void SourceAndLinksTexTest::ExpectAgreement(const std::string& stem, const std::vector<Start>& starts,
                                            std::set<int>& pages, int& placed) {
  const std::string dvi = dir_.File(stem + ".dvi");
  const SyncTexHeader header = ReadHeader(dir_.File(stem + ".synctex.gz"));
  // A big point of the page is 65781.76 / unit raw units of TeX's, which are
  // scaled points (DVI units of TeX's num/den) after the offset.
  const double rawPerBp = 65781.76 / header.unit / (header.magnification / 1000);
  auto pixelX = [&](double bp) { return Pixels((bp * rawPerBp - header.xOffset) * header.unit); };
  auto pixelY = [&](double bp) { return Pixels((bp * rawPerBp - header.yOffset) * header.unit); };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.file + ":" + std::to_string(start.line));
    const std::string request = std::to_string(start.line) + ":0:" + start.file;
    const test::ProcessResult theirs =
        test::RunProcess({"synctex", "view", "-i", request, "-o", stem + ".dvi"}, {}, dir_.Path());
    ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
    const auto view = FirstRecord(theirs.out);
    if (!view.count("Page")) continue;
    ASSERT_TRUE(view.count("x") && view.count("y")) << theirs.out;
    ++placed;
    const int page = std::stoi(view.at("Page")) - 1;
    pages.insert(page);
    const double x = pixelX(std::stod(view.at("x"))), y = pixelY(std::stod(view.at("y")));

    bool contained = false;
    for (const JsonValue& box : RenderLines({"--synctex-view=" + request}, dvi)) {
      contained |= box["page"].Int() == page && box["x"].number <= x + 1e-3 &&
                   x <= box["x"].number + box["width"].number + 1e-3 && box["y"].number <= y + 1e-3 &&
                   y <= box["y"].number + box["height"].number + 1e-3;
    }
    EXPECT_TRUE(contained) << "synctex view: page " << page << " at (" << x << ", " << y << ")";

    std::ostringstream at;
    at << std::setprecision(10) << std::stod(view.at("Page")) << ":" << view.at("x") << ":" << view.at("y");
    const test::ProcessResult edit =
        test::RunProcess({"synctex", "edit", "-o", at.str() + ":" + stem + ".dvi"}, {}, dir_.Path());
    const auto source = FirstRecord(edit.out);
    ASSERT_TRUE(source.count("Input") && source.count("Line")) << edit.out;
    std::ostringstream point;
    point << std::setprecision(10) << page << ":" << x << ":" << y;
    const std::vector<JsonValue> ours = RenderLines({"--synctex-edit=" + point.str()}, dvi);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0]["file"].text, RealPath(source.at("Input")));
    EXPECT_EQ(ours[0]["line"].Int(), std::stoi(source.at("Line")));
  }
}

TEST_F(SourceAndLinksTexTest, SyncTexAnswersAgreeWithTexLivesToolAtEveryParagraphStart) {
  Article article;
  ASSERT_FALSE(Compile("paper", NoHyperref, {"-synctex=1"}, &article).empty());
  std::vector<Start> starts;
  for (int line : article.mainStarts) starts.push_back({dir_.File("paper.tex"), line});
  for (int line : article.partStarts) starts.push_back({"part.tex", line});
  std::set<int> pages;
  int placed = 0;
  ExpectAgreement("paper", starts, pages, placed);
  EXPECT_EQ(placed, int(starts.size()));
  EXPECT_GE(pages.size(), 3u) << "the article's paragraphs stand on several pages";
}

// LaTeX's own sample2e: every line after a blank line that begins with text.
TEST_F(SourceAndLinksTexTest, SyncTexAnswersAgreeOnLatexsSampleDocument) {
  const test::ProcessResult found = test::RunProcess({"kpsewhich", "sample2e.tex"});
  if (found.exitCode != 0) GTEST_SKIP() << "sample2e.tex is not installed";
  std::ifstream file(found.out.substr(0, found.out.find('\n')));
  std::stringstream text;
  text << file.rdbuf();
  std::string log;
  ASSERT_FALSE(test::CompileLatexWith(dir_.Path(), "sample", text.str(), {"-synctex=1"}, 1, &log).empty()) << log;
  const test::DvitypeUnits units = test::RunDvitypeUnits(dir_.File("sample.dvi"));
  ASSERT_TRUE(units.ok);
  factor_ = test::PixelFactor(units.num, units.den, units.mag, Dpi);
  std::vector<Start> starts;
  std::istringstream lines(text.str());
  std::string line, before;
  for (int number = 1; std::getline(lines, line); ++number, before = line)
    if (before.find_first_not_of(" \t") == std::string::npos && !line.empty() && std::isalpha((unsigned char)line[0]))
      starts.push_back({"sample.tex", number});
  std::set<int> pages;
  int placed = 0;
  ExpectAgreement("sample", starts, pages, placed);
  EXPECT_GE(placed, 10);
  EXPECT_GE(pages.size(), 2u);
}

TEST_F(SourceAndLinksTexTest, SourceSpecialsGiveTheirLineWhereDvitypeShowsThem) {
  const std::string dvi = Compile("specials", NoHyperref, {"-src-specials"});
  ASSERT_FALSE(dvi.empty());
  const auto pages = test::RunDvitypeSpecials(dvi);
  const std::regex form(R"(^src:(\d+) ?(.*)$)");
  int checked = 0;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    for (const test::DvitypeSpecial& special : pages[page]) {
      std::smatch m;
      if (!std::regex_match(special.text, m, form)) continue;
      SCOPED_TRACE(special.text);
      const std::string file = RealPath(dir_.File(m[2].str()));
      const int line = std::stoi(m[1]);
      // A point in the line's first word, a little right of the special and above its baseline.
      std::ostringstream point;
      point << page << ":" << Pixels(special.h) + 20 << ":" << Pixels(special.v) - 20;
      const std::vector<JsonValue> source = RenderLines({"--synctex-edit=" + point.str()}, dvi);
      ASSERT_EQ(source.size(), 1u);
      EXPECT_EQ(source[0]["file"].text, file);
      EXPECT_EQ(source[0]["line"].Int(), line);

      bool found = false;
      for (const JsonValue& box : RenderLines({"--synctex-view=" + std::to_string(line) + ":0:" + file}, dvi)) {
        found |= box["page"].Int() == long(page) && std::abs(box["x"].number - Pixels(special.h)) <= 1 &&
                 std::abs(box["y"].number + box["height"].number - Pixels(special.v)) <= 1;
      }
      EXPECT_TRUE(found);
      ++checked;
    }
  }
  EXPECT_GE(checked, 16) << "every paragraph start has its special";
}

// A link as dvitype shows its specials: its target and the page of its
// destination's special.
struct ExpectedLink {
  std::string name, uri;
  std::int32_t h = 0, v = 0;  // where the link starts
};

struct DriverCase {
  const char* name;
  const char* package;
  std::regex link;         // the special of a link: its target in group 1
  std::regex destination;  // the special of a destination: its name in group 1
  std::regex start;        // the special where a link's area starts
};

TEST_F(SourceAndLinksTexTest, EveryReferenceCitationAndWebLinkLeadsToItsDestinationsPage) {
  const std::vector<DriverCase> drivers = {
      {"dvips", "\\usepackage{hyperref}",
       std::regex(R"(^ps:SDict begin \[.*(?:/Dest \(([^)]*)\) cvn|/URI\(([^)]*)\)).* /ANN pdfmark end$)"),
       std::regex(R"(^ps:SDict begin \[/View \[/XYZ H\.V\]/Dest \(([^)]*)\) cvn /DEST pdfmark end$)"),
       std::regex(R"(^ps:SDict begin H\.S end$)")},
      {"hypertex", "\\usepackage[hypertex]{hyperref}", std::regex(R"x(^html:<a href="(?:#([^"]*)|([^#"][^"]*))">$)x"),
       std::regex(R"x(^html:<a name="([^"]*)">$)x"), std::regex(R"(^html:<a href=.*)")},
  };
  for (const DriverCase& driver : drivers) {
    SCOPED_TRACE(driver.name);
    const std::string dvi = Compile(std::string("links-") + driver.name, driver.package, {});
    ASSERT_FALSE(dvi.empty());
    const auto pages = test::RunDvitypeSpecials(dvi);
    std::map<std::string, int> destinationPage;
    std::vector<std::vector<ExpectedLink>> expected(pages.size());
    for (std::size_t page = 0; page < pages.size(); ++page) {
      std::int32_t h = 0, v = 0;
      for (const test::DvitypeSpecial& special : pages[page]) {
        std::smatch m;
        if (std::regex_match(special.text, m, driver.start)) {
          h = special.h;
          v = special.v;
        }
        if (std::regex_match(special.text, m, driver.destination)) destinationPage.emplace(m[1], int(page));
        if (std::regex_match(special.text, m, driver.link)) expected[page].push_back({m[1], m[2], h, v});
      }
    }
    // Each paragraph's \ref, \cite and \href, and the contents' four lines.
    std::size_t total = 0;
    for (const auto& page : expected) total += page.size();
    EXPECT_EQ(total, 16u * 3 + 4);

    for (std::size_t page = 0; page < pages.size(); ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      const std::vector<JsonValue> links = RenderLines({"--links=" + std::to_string(page)}, dvi);
      ASSERT_EQ(links.size(), expected[page].size());
      for (std::size_t i = 0; i < links.size(); ++i) {
        const ExpectedLink& link = expected[page][i];
        SCOPED_TRACE(link.name + link.uri);
        if (!link.uri.empty()) {
          EXPECT_EQ(links[i]["uri"].text, link.uri);
        } else {
          ASSERT_TRUE(destinationPage.count(link.name));
          EXPECT_EQ(links[i]["name"].text, link.name);
          EXPECT_EQ(links[i]["page"].Int(), destinationPage.at(link.name));
        }
        // The area starts where the link's text does, a line high.
        const double x = Pixels(link.h), height = links[i]["y1"].number - links[i]["y0"].number;
        EXPECT_NEAR(links[i]["x0"].number, x, test::PointsToPixels(2, Dpi));
        EXPECT_GT(links[i]["x1"].number, x + test::PointsToPixels(3, Dpi));  // a digit at least
        EXPECT_GE(height, test::PointsToPixels(4, Dpi));
        EXPECT_LE(height, test::PointsToPixels(16, Dpi));
      }
    }
  }
}

}  // namespace
}  // namespace zerevuviv
