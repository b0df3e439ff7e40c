// fuzz_seeds OUTDIR: writes a seed corpus for every fuzz target into
// OUTDIR/<target>/, made by the same writers as the test fixtures, so that
// the fuzzers start from well-formed inputs of every kind they read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "PkDocument.h"
#include "VfDocument.h"
#include "fonts/TrueTypeAssignments.h"
#include "support/BmfWriter.h"
#include "support/DviWriter.h"
#include "support/OutlineFontWriter.h"
#include "support/PkWriter.h"
#include "support/VfWriter.h"

namespace zerevuviv {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Makes the target's directory at construction, with missing parents, so Add can write straight
// into it. A failed write ends the process with status 1, and callers therefore check nothing.
class TSeedDir {
 public:
  TSeedDir(const std::string& root, const std::string& target) : dir_(root + "/" + target) {
    std::filesystem::create_directories(dir_);
  }
  void Add(const std::string& name, const TBytes& bytes) {
    if (!WriteFile(dir_ + "/" + name, bytes)) {
      std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", dir_.c_str(), name.c_str());
      std::exit(1);
    }
  }
  void Add(const std::string& name, const std::string& text) { Add(name, TBytes(text.begin(), text.end())); }

 private:
  std::string dir_;
};

// The height of a Chinese cell in points, 20 fraction bits, as the checksum
// of a ccfnt font holds it.
constexpr std::uint32_t CcChecksum(int points) { return std::uint32_t(points) << 20; }

// One page of every command and special the interpreter knows, with a PK,
// a Chinese and the dummy font.
TBytes EveryCommandDocument() {
  DviWriter w;
  w.Preamble(TexNum, TexDen, 1000, "every command");
  // Called once in the page and once in the postamble, which keeps the two sets of definitions
  // identical.
  auto defineFonts = [&w] {
    w.FontDef(0, "cmr10", 0, 655360, 655360);
    w.FontDef(1, "ccfnt24", CcChecksum(24), 1572864, 1572864);
    w.FontDef(30, "cmbx12", 0, 786432, 786432, 2);
    w.FontDef(9, "ccdummy", 0, 655360, 655360, 4);
  };
  w.BeginPage({1, 2, 3});
  defineFonts();
  w.FontNum(0).SetChar('A').Set(200, 1).Put('B').Set('C', 2).Put('D', 4);
  // The large moves from here to the rules sit between Push and Pop, so the text that follows
  // continues from the position before them.
  w.Push().Right(65536, 1).Right(-65536, 2).Right(1 << 20, 3).Right(-(1 << 24), 4);
  // W0, X0, Y0 and Z0 repeat the last distance given to their register, so each comes after the
  // command that sets it; at the start of a page they would move by zero.
  w.W(32768, 1).W0().X(-32768, 2).X0().Down(65536, 3).Y(100000, 4).Y0().Z(-7, 1).Z0();
  w.SetRule(40000, 80000).PutRule(-5, 1 << 20).Pop();
  w.Special("ZiTi=B").FontNum(1).SetChar(48).SetChar(33).SetChar(87).SetChar(126);
  w.FontNum(9).SetChar('C').FontNum(1).SetChar(33).SetChar(33);
  w.Special("COLOR=1").Special("color=-1 100 200").Special("COLOR=-2 1 2 3 4 5 6 7 8");
  w.Special("BMF=PIC1.BMF").Special("BMF=PIC2.BMF");
  w.Special("em:point 1").Special("em:linewidth 1pt").Special("em:point 2");
  w.Special("em:line 1h,2v,0.5pt").Special("em:moveto").Special("em:lineto").Special("EM:", 2);
  // 300 bytes exceed what a one-byte length can hold (255). The second string needs its length of
  // 11 spelled out, since the constructor would otherwise stop at the zero byte after "ZiTi=A".
  w.Special(std::string(300, 'x'), 2).Special(std::string("ZiTi=A\0tail", 11), 4);
  // Links, destinations and source lines of hyperref and latex -src-specials.
  w.Special("ps:SDict begin H.S end").Right(300000).Special("ps:SDict begin H.R end");
  w.Special("ps:SDict begin [/Subtype /Link/Dest (sec.1) cvn H.B /ANN pdfmark end");
  w.Special("ps:SDict begin H.S end").Special("ps:SDict begin 12 H.A end");
  // The link above names sec.1 before this destination defines it, so the seed holds a forward
  // reference.
  w.Special("ps:SDict begin [/View [/XYZ H.V]/Dest (sec.1) cvn /DEST pdfmark end");
  w.Special("html:<a href=\"#sec.1\">").Special("html:</a>").Special("html:<a name=\"sec.1\">");
  // The second source special has a line number but no file name.
  w.Special("src:12 paper.tex").Special("src:13");
  w.Font(0, 1).Nop().SetChar('A').Font(0, 4).SetChar(255);
  w.EndPage();
  w.Postamble();
  defineFonts();
  w.PostPost();
  return w.Bytes();
}

// Pushes nested as deep as the postamble allows, on three pages.
TBytes DeepDocument() {
  DviWriter w;
  w.Preamble(254, 600, 1500);
  for (int page = 1; page <= 3; ++page) {
    w.BeginPage({page});
    // Defined on the first page only; pages 2 and 3 select the font without defining it again.
    if (page == 1) w.FontDef(0, "cmr10", 0, 10000, 10000);
    w.FontNum(0);
    // All twelve levels are open at once, and their moves add up: by i = 2 the moves alone come to
    // 0 + 1000 + 2000 = 3000. The next loop closes every level, because the stack must be empty at
    // the end of a page.
    for (int i = 0; i < 12; ++i) w.Push().Right(1000 * i).SetChar('a' + i);
    for (int i = 0; i < 12; ++i) w.Pop();
    w.EndPage();
  }
  DviWriter::PostValues post;
  post.stackDepth = 2;
  w.Postamble(post);
  w.FontDef(0, "cmr10", 0, 10000, 10000);
  w.PostPost();
  return w.Bytes();
}

// Pictures at the DVI origin, where the fuzz targets' small view shows them;
// they are members of the archive seeds.
TBytes PictureDocument() {
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  // The second name is in lower case while the archive member is PIC2.BMF, and NONE.BMF is in no
  // archive seed, so a name differing in case and a missing picture are both asked for.
  w.Special("BMF=PIC1.BMF").Right(200000).Special("bmf=pic2.bmf").Down(300000).Special("BMF=NONE.BMF");
  w.EndPage();
  w.Postamble();
  w.PostPost();
  return w.Bytes();
}

// Diagonal stripes: in row 0 columns 0, 3, 6 and so on are black, and each next row shifts them
// left by one.
TBytes PlainPicture() {
  return BmfWriter(40, 30).SetOffsets(3, 2).Paint([](int x, int y) { return (x + y) % 3 == 0; }).Plain();
}

// Rows 0, 4, 8, 12 and 16 are black all across; the rows between are alike, black up to column 19
// and white after it.
TBytes CompressedPicture() {
  return BmfWriter(50, 20, 600, 300).Paint([](int x, int y) { return x < 20 || y % 4 == 0; }).Compressed({0, 2, 3});
}

// The names become file names in two corpora, and WriteDviSeeds compares against "one-page.dvi",
// so a renamed entry must be renamed there too.
std::vector<std::pair<std::string, TBytes>> DviSeeds() {
  return {
      {"one-page.dvi", MakeDvi()},
      {"three-pages.dvi", MakeDvi({{1}, {-2}, {3}}, {DviFont{}}, 2000, "Mer2Dvi seed")},
      {"two-fonts.dvi", MakeDvi({{1}, {2}}, {DviFont{0, "cmr10"}, DviFont{7, "cmtt10", 5, 524288, 655360}})},
      {"no-fonts.dvi", MakeDvi({{1}}, {})},
      {"every-command.dvi", EveryCommandDocument()},
      {"deep.dvi", DeepDocument()},
      {"pictures.dvi", PictureDocument()},
  };
}

void WriteDviSeeds(const std::string& root) {
  TSeedDir dvi(root, "fuzz_dvi"), dba(root, "fuzz_dba");
  for (const auto& [name, bytes] : DviSeeds()) {
    dvi.Add(name, bytes);
    DbaWriter archive;
    archive.SetDvi(bytes);
    // The one-page archive stays without members, so that an archive holding nothing but its DVI
    // file is among the seeds.
    if (name != "one-page.dvi") {
      archive.AddMember("PIC1.BMF", PlainPicture()).AddMember("PIC2.BMF", CompressedPicture());
      archive.AddMember("NOTE.TXT", TBytes{'n', 'o', 't', 'e'});
    }
    // The target writes the "DBA\0" signature itself.
    const TBytes whole = archive.Bytes();
    // Skips those four bytes; left in, they would follow the target's own signature and shift
    // everything after it.
    dba.Add(name + ".dba", TBytes(whole.begin() + 4, whole.end()));
  }
}

const GlyphArt SmallArt = {"..**..", ".*..*.", "******", "*....*", "*....*"};

// Rows that repeat, runs across row ends and long runs: what the
// run-length encoding and its repeat counts are made for.
GlyphArt LargeArt() {
  GlyphArt art;
  for (int row = 0; row < 40; ++row) {
    std::string line(30, '.');
    for (int col = 0; col < 30; ++col) {
      // Rows 0 to 7 are alike, black in columns 0-5, 12-17 and 24-29, so the black at a row's end
      // joins the next row's start in a run of 12. Rows 8 to 15 swap the blocks, but column 29
      // stays black.
      if ((row / 8 + col / 6) % 2 == 0 || col == 29) line[col] = '*';
    }
    art.push_back(line);
  }
  return art;
}

PkCharacter Character(std::uint32_t code, const GlyphArt& art, PkEncoding encoding, int dynF, PkForm form) {
  PkCharacter c;
  c.code = code;
  c.art = art;
  c.encoding = encoding;
  c.dynF = dynF;
  c.form = form;
  c.hoff = -1;
  // Puts the reference point on the bottom row: 4 for the five rows of SmallArt, 39 for LargeArt.
  // The art must have at least one row.
  c.voff = int(art.size()) - 1;
  return c;
}

// A font with every code the PK target's document sets.
TBytes PkFont(PkEncoding encoding, int dynF, PkForm form, bool withExtras) {
  PkWriter w;
  PkPreamble preamble;
  preamble.leadingNoOps = withExtras ? 2 : 0;
  w.Preamble(preamble);
  if (withExtras) w.Special("seed", 1).NumSpecial(7).NoOp(3);
  for (std::size_t i = 0; i < PkFuzzCodes.size(); ++i) {
    // Alternates the two shapes: codes 0 and 'B' get the small one, 'A' and 255 the large one.
    w.Character(Character(PkFuzzCodes[i], i % 2 == 0 ? SmallArt : LargeArt(), encoding, dynF, form));
    if (withExtras) w.Special(std::string(20, 's'), 2);
  }
  w.Post();
  return w.Bytes();
}

void WritePkSeeds(const std::string& root) {
  TSeedDir pk(root, "fuzz_pk");
  pk.Add("smallest.pk", PkFont(PkEncoding::Smallest, -1, PkForm::Smallest, false));
  pk.Add("raw-long.pk", PkFont(PkEncoding::Raw, -1, PkForm::Long, true));
  pk.Add("extended.pk", PkFont(PkEncoding::RunLength, 0, PkForm::ExtendedShort, true));
  // Together with the 0 of extended.pk these take in both ends of the range 0 to 13 that PK allows
  // for run-length packed characters.
  for (int dynF : {1, 7, 13}) {
    pk.Add("dynf" + std::to_string(dynF) + ".pk", PkFont(PkEncoding::RunLength, dynF, PkForm::Short, false));
  }
  // One code missing: the loader's "undefined character" path.
  PkWriter missing;
  missing.Preamble();
  // The font holds 'A' alone, while the document also sets 0, 'B' and 255.
  missing.Character(Character('A', SmallArt, PkEncoding::Smallest, -1, PkForm::Smallest));
  missing.Post();
  pk.Add("missing.pk", missing.Bytes());
}

// Virtual fonts for the VF target's document: every code it sets, in the
// short and the long form, with moves, rules, pushes and a second local
// font; and one whose local font nests the file in itself.
TBytes VirtualFont(bool longForm, bool nested) {
  VfWriter w;
  // Sizes have 20 fraction bits: 10u << 20 is 10, and 1u << 19 is one half. Local font number 300
  // is too large for a one-byte operand.
  w.Preamble(0, 10u << 20).FontDef(0, "base").FontDef(300, nested ? VfFuzzNestedName : "other", 1u << 19);
  for (std::uint8_t code : VfFuzzCodes) {
    DviWriter packet;
    // A packet starts in the first font defined, so this character comes from "base" without a
    // font command.
    packet.SetChar(code).Push().Right(1 << 18, 2).Down(-(1 << 17), 3).W(1 << 16, 1).W0().X(3, 4).X0();
    packet.Y(-5, 1).Y0().Z(7, 2).Z0().FontNum(300).Put(code).SetRule(1 << 18, 1 << 17).Pop().PutRule(5, 6);
    // Pop restores the position but not the font, so font 0 has to be selected again after the
    // characters of font 300.
    packet.Special("color push Black", 1).FontNum(0).Set(code, 1).Nop();
    w.Character(code, 1 << 19, packet.Bytes(), longForm);
  }
  w.Post();
  return w.Bytes();
}

void WriteVfSeeds(const std::string& root) {
  TSeedDir vf(root, "fuzz_vf");
  vf.Add("short.vf", VirtualFont(false, false));
  vf.Add("long.vf", VirtualFont(true, false));
  vf.Add("nested.vf", VirtualFont(false, true));
}

// The raster target's header (see fuzz_pk_raster.cpp) and the raster.
TBytes RasterSeed(const GlyphArt& art, PkEncoding encoding, int dynF, bool useRepeats) {
  const EncodedPkRaster raster = EncodePkRaster(art, encoding, dynF, useRepeats);
  // The header stores sizes less one: SmallArt, 6 by 5, becomes 5 and 4. The art must not be
  // empty, and the single height byte limits it to 256 rows.
  const int width = ArtWidth(art) - 1, height = ArtHeight(art) - 1;
  const std::size_t length = raster.bytes.size();
  // Takes dynF from the encoder's result, since the argument may be -1. The first byte also
  // carries the starting colour as 16; width and length follow high byte first, which limits the
  // raster to 65535 bytes.
  TBytes seed{std::uint8_t(raster.dynF | (raster.blackFirst ? 16 : 0)), std::uint8_t(width >> 8),
              std::uint8_t(width), std::uint8_t(height), std::uint8_t(length >> 8), std::uint8_t(length)};
  seed.insert(seed.end(), raster.bytes.begin(), raster.bytes.end());
  return seed;
}

void WritePkRasterSeeds(const std::string& root) {
  TSeedDir raster(root, "fuzz_pk_raster");
  const GlyphArt large = LargeArt();
  // No two rows are equal, so no repeat count applies, and the white run spans both row ends: 30 +
  // 100 + 50 = 180 pixels between the black runs of 70 and 50.
  const GlyphArt wide = {std::string(70, '*') + std::string(30, '.'), std::string(100, '.'),
                         std::string(50, '.') + std::string(50, '*')};
  raster.Add("small-smallest", RasterSeed(SmallArt, PkEncoding::Smallest, -1, true));
  raster.Add("small-raw", RasterSeed(SmallArt, PkEncoding::Raw, -1, true));
  raster.Add("large-repeats", RasterSeed(large, PkEncoding::RunLength, -1, true));
  // Differs from the seed before it only in the repeat flag, so the same picture is there with and
  // without repeat counts.
  raster.Add("large-no-repeats", RasterSeed(large, PkEncoding::RunLength, -1, false));
  raster.Add("large-raw", RasterSeed(large, PkEncoding::Raw, -1, true));
  raster.Add("wide-dynf0", RasterSeed(wide, PkEncoding::RunLength, 0, true));
  raster.Add("wide-dynf13", RasterSeed(wide, PkEncoding::RunLength, 13, true));
}

// A square with a hole, a curved stroke and raw commands (a polyline and
// a curve), in every storage kind.
// Pictures in every row coding, at two resolutions, and cut short.
void WritePictureSeeds(const std::string& root) {
  TSeedDir bmf(root, "fuzz_bmf");
  bmf.Add("plain.bmf", PlainPicture());
  bmf.Add("compressed.bmf", CompressedPicture());
  // A width of 70 is not a multiple of 8, so the last byte of an unpacked row is only partly used.
  const TBytes smallest = BmfWriter(70, 33, 150, 150).Paint([](int x, int y) { return (x * y) % 7 < 3; }).Smallest();
  bmf.Add("smallest.bmf", smallest);
  // Keeps the first half of the bytes, rounded down, so the data ends early.
  bmf.Add("cut.bmf", TBytes(smallest.begin(), smallest.begin() + long(smallest.size() / 2)));
}

void WriteOutlineSeeds(const std::string& root) {
  TSeedDir outline(root, "fuzz_outline");
  // The inner contour runs in the opposite direction to the outer one, which makes it a hole under
  // the nonzero winding rule as well as the even-odd rule.
  const OutlineGlyph box = {
      OutlineContour{{2, 2}, {LineTo(60, 2), LineTo(60, 60), LineTo(2, 60)}},
      OutlineContour{{20, 20}, {LineTo(20, 40), LineTo(40, 40), LineTo(40, 20)}}};
  const OutlineGlyph stroke = {OutlineContour{
      {5, 50}, {CurveTo({10, 5}, {50, 5}, {58, 50}), LineTo(50, 58), CurveTo({40, 20}, {20, 20}, {12, 58})}}};
  for (TOutlineKind kind : {TOutlineKind::KeyIndexed, TOutlineKind::KeyFixed, TOutlineKind::TreeIndexed}) {
    OutlineFontWriter w(kind, 64, 64);
    // The count is 6 but index 4 gets no glyph, so each storage kind also has an empty place
    // inside its range.
    w.SetCount(6).AddGlyph(0, box).AddGlyph(1, stroke).AddCommands(2, {0, 3, 3, 2, 9, 0, 0, 9, 0, 0, 254, 255});
    w.AddCommands(3, {0, 10, 10, 3, 20, 0, 20, 20, 0, 20, 1, 246, 236, 254, 255}).AddGlyph(5, stroke);
    // The file name carries the numeric value of the kind, so reordering the enum renames the
    // seeds.
    outline.Add("kind" + std::to_string(int(kind)) + ".pz", w.Bytes());
  }
  OutlineFontWriter large(TOutlineKind::KeyIndexed, 256, 200, 100);
  // Only the first and the last index of the 3760 are filled, which puts a lookup at each end of
  // the table.
  large.SetCount(3760).AddGlyph(0, box).AddGlyph(3759, stroke);
  outline.Add("full-count.pz", large.Bytes());
}

// Assignment files as the program saves them: none, and three faces.
void WriteAssignmentSeeds(const std::string& root) {
  // TSeedDir is not used here because WriteAssignments writes the files itself, to the paths given
  // to the two objects; the directory must exist before that.
  const std::string dir = root + "/fuzz_assignments";
  std::filesystem::create_directories(dir);
  TTrueTypeAssignments none(dir + "/none.FNT");
  TTrueTypeAssignments three(dir + "/three.FNT");
  const struct {
    char letter;
    const char* face;
    int weight;
    bool italic;
  } faces[] = {{'@', "AR PL UMing CN", 400, false}, {'A', "AR PL UKai CN", 700, false}, {'Z', "Face", 400, true}};
  for (const auto& f : faces) {
    TLogFont chosen;
    // A face that ChosenLogFont refuses is passed over silently and its letter stays unassigned.
    if (ChosenLogFont(f.face, f.weight, f.italic, chosen)) DefineTrueTypeFace(three, ZitiOfLetter(f.letter), chosen);
  }
  if (!WriteAssignments(none) || !WriteAssignments(three)) {
    std::fprintf(stderr, "fuzz_seeds: cannot write the assignment files in %s\n", dir.c_str());
    std::exit(1);
  }
}

void WriteOptionSeeds(const std::string& root) {
  TSeedDir options(root, "fuzz_options");
  options.Add("all-letters.ini",
              "-R600\n-Z0.5\n-B1cm:0.5in\n-N1;3:5;:2;7:\n-U1\n-V1\n-M2000\n-^1.8\n-P/fonts/PIXEL/DPI$d\n"
              "-I/fonts/HZFONTS\n-E\n-! -# -& -@ -A -G -H -T -X\npaper\n");
  // The -Q stands inside the comment line, so it must not be read as an option.
  options.Add("comment.ini", "% a comment line -Q\n-R300:600 -Z3 -B12px:1.5pt\n");
  options.Add("lengths.ini", "-B1mm:2dd -B1pc:1cc -B3bp:4sp -B 1in:1cm\n-N 2 : 4 ; x ; 9\n");
  options.Add("invalid.ini", "-R0\n-Q\n");
  const char variable[] = "-E -Zx\0-R72\n-Ntwo words\n";
  // Takes the length from sizeof, less the terminator, to keep the zero byte after "-Zx"; a string
  // made from the pointer alone would end there.
  options.Add("pieces", std::string(variable, sizeof variable - 1));
  options.Add("numbers", "12.5:3,7");
  options.Add("ccfonts.def", SlotFontsDefinition({{"HZK24S", 1.0}, {"HZK24F.PZ", 1.2}, {"LONGER-THAN-12.PZ", 0.7}}) +
                                 "HZK16 x\nHZK24K 3.5\n");
}

}  // namespace
}  // namespace zerevuviv

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
    return 2;
  }
  // The directory need not exist, as each writer creates its own below it. The writers share no
  // state, so their order is free, but the first failed write ends the run and leaves the later
  // corpora unwritten.
  const std::string root = argv[1];
  zerevuviv::WriteDviSeeds(root);
  zerevuviv::WritePkSeeds(root);
  zerevuviv::WriteVfSeeds(root);
  zerevuviv::WritePkRasterSeeds(root);
  zerevuviv::WritePictureSeeds(root);
  zerevuviv::WriteOutlineSeeds(root);
  zerevuviv::WriteAssignmentSeeds(root);
  zerevuviv::WriteOptionSeeds(root);
  return 0;
}
