// What small hostile files cost: each document is written here and given to
// the real programs (zerevuviv-render at zoom 1, makepk) as a user would,
// and their wall time and peak memory are printed, one line per case.
//
//   build-bench/bench/bench_HostileInputs [BIN_DIR] [RUNS] [FILTER]
//
// BIN_DIR defaults to the bin directory beside this program's; RUNS (default
// 3) runs of each case, the median time and the largest peak are shown;
// FILTER runs only the cases whose name holds it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchDocument.h"
#include "support/PkWriter.h"
#include "support/VfWriter.h"

namespace zerevuviv {
namespace {

constexpr std::int32_t Inch = 4736287;  // DVI units (TeX's num/den)

struct TRun {
  int status = -1;
  double seconds = 0;
  double peakMegabytes = 0;
};

// Runs argv with standard output and error into `log`; the child's own peak
// resident size comes from wait4.
TRun RunProgram(const std::vector<std::string>& argv, const std::string& log, const std::string& workingDir) {
  TRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(127);
    std::FILE* out = std::freopen(log.c_str(), "w", stdout);
    if (out != nullptr) dup2(fileno(stdout), 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) < 0) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
  return run;
}

std::vector<std::uint8_t> OnePage(const std::function<void(DviWriter&)>& body,
                                  const std::function<void(DviWriter&)>& postFonts = {}) {
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  body(w);
  w.EndPage();
  w.Postamble();
  if (postFonts) postFonts(w);
  w.PostPost();
  return w.Bytes();
}

// 20,000 lines whose points the page never defines.
std::vector<std::uint8_t> UndefinedLines() {
  return OnePage([](DviWriter& w) {
    for (int i = 0; i < 20000; ++i) w.Special("em:line 1,2");
  });
}

// Ten lines 65000 pixels wide between two points an inch apart.
std::vector<std::uint8_t> ThickLines() {
  return OnePage([](DviWriter& w) {
    w.Push().Right(Inch).Down(Inch).Special("em:point 1").Pop();
    w.Push().Right(2 * Inch).Down(Inch * 3 / 2).Special("em:point 2").Pop();
    for (int i = 0; i < 10; ++i) w.Special("em:line 1,2,65000px");
  });
}

DviWriter::PostValues SquarePage(std::uint32_t pixels);

// The same on a page 30,000 pixels square.
std::vector<std::uint8_t> ThickLinesOnAHugePage() {
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  w.Push().Right(Inch).Down(Inch).Special("em:point 1").Pop();
  w.Push().Right(2 * Inch).Down(Inch * 3 / 2).Special("em:point 2").Pop();
  for (int i = 0; i < 10; ++i) w.Special("em:line 1,2,65000px");
  w.EndPage();
  w.Postamble(SquarePage(30000));
  w.PostPost();
  return w.Bytes();
}

// What the lines above cost is set against a rule over the whole page.
std::vector<std::uint8_t> RuleOnAHugePage() {
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  w.Down(30000 * (Inch / 600)).SetRule(30000 * (Inch / 600), 30000 * (Inch / 600));
  w.EndPage();
  w.Postamble(SquarePage(30000));
  w.PostPost();
  return w.Bytes();
}

// A postamble defining cmr10 at 3,000 sizes under repeated font numbers;
// the page uses font 0 only.
std::vector<std::uint8_t> ManySizes() {
  auto define = [](DviWriter& w, std::uint32_t number, std::uint32_t scale) {
    w.FontDef(number, "cmr10", 0x4BF16079, scale, 655360);
  };
  return OnePage(
      [&](DviWriter& w) {
        define(w, 0, 655360);
        w.FontNum(0).SetChar('A');
      },
      [&](DviWriter& w) {
        for (std::uint32_t i = 0; i < 3000; ++i) define(w, i % 256, 655360 + i * 97);
      });
}

// 40 characters of 8192 x 65535 black pixels in a PK file of a few hundred
// bytes (one run each), all set by the page.
std::vector<std::uint8_t> PkBomb() {
  PkWriter pk;
  pk.Preamble();
  for (std::uint32_t code = 0; code < 40; ++code) {
    PkCharacter c;
    c.code = code;
    c.art = GlyphArt{"*"};
    c.form = PkForm::ExtendedShort;
    c.width = 8192;
    c.height = 65535;
    c.encoding = PkEncoding::RunLength;
    c.dynF = 8;
    c.droppedRasterBytes = EncodePkRaster(c.art, PkEncoding::RunLength, 8).bytes.size();
    c.extraRaster = PackNybbles(PackedNumberNybbles(8192u * 65535u, 8));
    c.flag = std::uint8_t(8 << 4 | 8 | 4);  // dyn_f 8, black first, extended short
    pk.Character(c);
  }
  pk.Post();
  return pk.Bytes();
}

std::vector<std::uint8_t> BombDocument() {
  return OnePage(
      [](DviWriter& w) {
        w.FontDef(0, "cmr10", 0, 655360, 655360).FontNum(0);
        for (std::uint32_t code = 0; code < 40; ++code) w.SetChar(code);
      },
      [](DviWriter& w) { w.FontDef(0, "cmr10", 0, 655360, 655360); });
}

// A page `pixels` square at 600 dpi, as the postamble declares it.
DviWriter::PostValues SquarePage(std::uint32_t pixels) {
  DviWriter::PostValues post;
  post.maxHeight = post.maxWidth = std::uint32_t(std::uint64_t(pixels) * Inch / 600);
  return post;
}

// Pages that set `perPage` characters `code` of font `font` each.
std::vector<std::uint8_t> FontPages(const std::string& font, std::uint32_t code, int pages, int perPage,
                                    const DviWriter::PostValues& post = DviWriter::PostValues{}) {
  DviWriter w;
  w.Preamble();
  for (int p = 1; p <= pages; ++p) {
    w.BeginPage({p});
    if (p == 1) w.FontDef(0, font, 0, 655360, 655360);
    w.FontNum(0);
    for (int k = 0; k < perPage; ++k) w.SetChar(code);
    w.EndPage();
  }
  w.Postamble(post);
  w.FontDef(0, font, 0, 655360, 655360);
  w.PostPost();
  return w.Bytes();
}

// A virtual font whose character code + 1 sets `fanout` characters `code`
// of `below`.
std::vector<std::uint8_t> FanoutFont(const std::string& below, std::uint32_t code, int fanout) {
  DviWriter packet;
  for (int k = 0; k < fanout; ++k) packet.SetChar(code);
  VfWriter vf;
  vf.Preamble().FontDef(0, below).Character(code + 1, 1 << 16, packet.Bytes(), true).Post();
  return vf.Bytes();
}

// A virtual font of 4,000 local fonts that exist nowhere, whose 'a' sets
// an A of cmr10.
std::vector<std::uint8_t> ManyLocalFonts() {
  VfWriter vf;
  vf.Preamble();
  for (std::uint32_t k = 0; k < 4000; ++k) vf.FontDef(k, "nofont" + std::to_string(k));
  vf.FontDef(4000, "cmr10");
  DviWriter packet;
  packet.FontNum(4000).SetChar(0);
  vf.Character('a', 1 << 20, packet.Bytes());
  return vf.Post().Bytes();
}

// The last line of a log that is not empty, cut to 100 characters.
std::string LastLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  return last.substr(0, 100);
}

struct TCase {
  const char* name;
  std::string file;
  std::vector<std::string> argv;
  bool inScratch = false;  // run in the scratch directory (its VF files are found there)
};

int Main(int argc, char** argv) {
  std::string bin = argc > 1 ? argv[1] : "";
  if (bin.empty()) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, n > 0 ? std::size_t(n) : 0);
    bin = path.substr(0, path.find_last_of('/')) + "/../bin";
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  TScratchDir dir;
  dir.Write("PIXEL/DPI600/cmr10.PK", PkBomb());
  const std::string pkTemplate = "-P" + dir.File("PIXEL/DPI$d");
  // A cmr10 of one small glyph (code 0) for the cases below.
  {
    PkWriter pk;
    pk.Preamble();
    PkCharacter c;
    c.code = 0;
    c.art = GlyphArt{"**", "**"};
    pk.Character(c);
    pk.Post();
    dir.Write("PIXEL-small/DPI600/cmr10.PK", pk.Bytes());
  }
  const std::string smallPk = "-P" + dir.File("PIXEL-small/DPI$d");
  // Three levels of 240 make one character 13.8 million glyphs of cmr10's 0.
  dir.Write("level1.vf", FanoutFont("cmr10", 0, 240));
  dir.Write("level2.vf", FanoutFont("level1", 1, 240));
  dir.Write("level3.vf", FanoutFont("level2", 2, 240));
  dir.Write("manylocals.vf", ManyLocalFonts());
  {
    const std::string sparse = dir.Write("sparse.vf", std::vector<std::uint8_t>{247, 202});
    if (truncate(sparse.c_str(), off_t(3) << 30) != 0) std::perror(sparse.c_str());
  }
  const std::string render = bin + "/zerevuviv-render", makepk = bin + "/makepk";
  const std::string output = "--output=" + dir.File("page-%d.png");
  const std::vector<TCase> cases = {
      {"20,000 undefined em:line, -Z1", dir.Write("undefined.dvi", UndefinedLines()),
       {render, "-e", "-Z1", pkTemplate, output}},
      {"ten 65000px em:line, -Z1", dir.Write("thick.dvi", ThickLines()), {render, "-e", "-Z1", pkTemplate, output}},
      {"3,000 sizes in the postamble, makepk", dir.Write("sizes.dvi", ManySizes()),
       {makepk, "-E", "-Q", "-R600", pkTemplate}},
      {"3,000 sizes in the postamble, -Z1", dir.File("sizes.dvi"), {render, "-e", "-Z1", pkTemplate, output}},
      {"PK bomb (40 glyphs of 8192 x 65535), -Z1", dir.Write("bomb.dvi", BombDocument()),
       {render, "-e", "-Z1", pkTemplate, output}},
      {"ten 65000px em:line on a page 30,000 px square, -Z1", dir.Write("thick-huge.dvi", ThickLinesOnAHugePage()),
       {render, "-e", "-Z1", "-j15", smallPk, output}},
      {"a rule over a page 30,000 px square, -Z1", dir.Write("rule-huge.dvi", RuleOnAHugePage()),
       {render, "-e", "-Z1", "-j15", smallPk, output}},
      {"30 pages of a VF character of 13.8 million glyphs, -j15", dir.Write("amplified.dvi", FontPages("level3", 3, 30, 1)),
       {render, "-e", "-Z1", "-j15", smallPk, output}, true},
      {"8 pages 25,000 px square, -Z1 -j15", dir.Write("huge-pages.dvi", FontPages("cmr10", 0, 8, 1, SquarePage(25000))),
       {render, "-e", "-Z1", "-j15", smallPk, output}},
      {"VF of 4,000 local fonts no page uses, -Z1 -j15", dir.Write("locals.dvi", FontPages("manylocals", 'a', 1, 1)),
       {render, "-e", "-Z1", "-j15", smallPk, output}, true},
      {"VF of 4,000 local fonts no page uses, makepk", dir.File("locals.dvi"), {makepk, "-E", "-Q", "-R600", smallPk},
       true},
      {"3 GB sparse VF file, -Z1", dir.Write("sparse.dvi", FontPages("sparse", 'a', 1, 1)),
       {render, "-e", "-Z1", smallPk, output}, true},
      {"3 GB sparse VF file, makepk", dir.File("sparse.dvi"), {makepk, "-E", "-Q", "-R600", smallPk}, true},
  };
  std::printf("| case | file bytes | exit | median s | peak MB | last message |\n|---|---|---|---|---|---|\n");
  std::fflush(stdout);  // before a child's freopen could write it again
  const std::string filter = argc > 3 ? argv[3] : "";
  for (const TCase& c : cases) {
    if (std::string(c.name).find(filter) == std::string::npos) continue;
    std::vector<std::string> command = c.argv;
    command.push_back(c.file);
    std::vector<double> times;
    double peak = 0;
    int status = 0;
    for (int r = 0; r < runs; ++r) {
      const TRun run = RunProgram(command, dir.File("log.txt"), c.inScratch ? dir.Path() : std::string());
      times.push_back(run.seconds);
      peak = std::max(peak, run.peakMegabytes);
      status = run.status;
    }
    std::sort(times.begin(), times.end());
    std::printf("| %s | %ju | %d | %.3f | %.1f | %s |\n", c.name, std::uintmax_t(std::filesystem::file_size(c.file)),
                status, times[times.size() / 2], peak, LastLine(dir.File("log.txt")).c_str());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace zerevuviv

int main(int argc, char** argv) { return zerevuviv::Main(argc, argv); }
