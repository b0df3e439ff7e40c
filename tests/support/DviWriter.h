// Writers of DVI files and DBA archives for test fixtures, well-formed or
// deliberately broken.
//
//   DviWriter w;
//   w.Preamble();                                   // TeX's num/den, mag 1000
//   w.FontDef(0, "cmr10", 0x12345678, 655360, 655360);
//   w.BeginPage({1});                               // \count0 = 1, others 0
//   w.FontNum(0).SetChar('A').Right(65536, 3).SetRule(40000, 80000);
//   w.EndPage();
//   w.Postamble();                                  // p, s, t filled in
//   w.FontDef(0, "cmr10", 0x12345678, 655360, 655360);
//   w.PostPost();                                   // q, id 2, 4..7 x 223
//   std::vector<std::uint8_t> bytes = w.Bytes();
//
// Or at once: MakeDvi({{1}, {2}}) gives a two-page file with one font.
//
// Every command takes its parameters as the DVI file stores them; the forms
// with a byte count (Right(v, 2), Set(c, 3), Special(s, 4), FontDef(..., 2))
// choose the 1..4 byte variant. Anything automatic can be forced: BeginPage's
// back pointer, the postamble's p, l, u, s, t, num, den, mag, the post_post
// pointer, id and the number of 223 bytes. Raw() and Patch*() write any bytes
// anywhere, for structures no command produces.
//
//   DbaWriter a;
//   a.SetDvi(bytes);
//   a.AddMember("PIC1.BMF", pictureBytes);
//   std::vector<std::uint8_t> archive = a.Bytes();  // "DBA\0", length, n, ...
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zerevuviv {

// DVI opcodes.
namespace dvi_op {
constexpr std::uint8_t SetChar0 = 0, Set1 = 128, SetRule = 132, Put1 = 133, PutRule = 137, Nop = 138,
                       Bop = 139, Eop = 140, Push = 141, Pop = 142, Right1 = 143, W0 = 147, W1 = 148,
                       X0 = 152, X1 = 153, Down1 = 157, Y0 = 161, Y1 = 162, Z0 = 166, Z1 = 167,
                       FntNum0 = 171, Fnt1 = 235, Xxx1 = 239, FntDef1 = 243, Pre = 247, Post = 248,
                       PostPost = 249, Trailer = 223;
}  // namespace dvi_op

// TeX's units: 1 DVI unit = 1 sp = 2^-16 pt.
constexpr std::uint32_t TexNum = 25400000;
constexpr std::uint32_t TexDen = 473628672;

class DviWriter {
 public:
  using Counters = std::array<std::int32_t, 10>;

  // --- raw bytes -----------------------------------------------------------
  DviWriter& Raw(std::uint8_t byte);
  DviWriter& Raw(const std::vector<std::uint8_t>& bytes);
  // Big-endian, `count` 1..4 bytes (the low bytes of `value`).
  DviWriter& Unsigned(std::uint32_t value, int count);
  DviWriter& Signed(std::int32_t value, int count) { return Unsigned(std::uint32_t(value), count); }
  // Overwrite already written bytes at `position`.
  DviWriter& PatchByte(std::size_t position, std::uint8_t byte);
  DviWriter& PatchUnsigned(std::size_t position, std::uint32_t value, int count);

  // --- preamble --------------------------------------------------------------
  DviWriter& Preamble(std::uint32_t num = TexNum, std::uint32_t den = TexDen, std::uint32_t mag = 1000,
                      const std::string& comment = "", std::uint8_t id = 2);

  // --- pages -----------------------------------------------------------------
  // bop with its ten counters; the back pointer is the previous bop (or -1)
  // unless `previous` forces it.
  DviWriter& BeginPage(const Counters& counters = Counters{},
                       std::optional<std::int32_t> previous = std::nullopt);
  DviWriter& EndPage();  // eop

  // set_char_c for c < 128, else set1..set4 with the fewest bytes.
  DviWriter& SetChar(std::uint32_t code);
  DviWriter& Set(std::uint32_t code, int bytes);  // set1..set4
  DviWriter& Put(std::uint32_t code, int bytes = 1);  // put1..put4
  DviWriter& SetRule(std::int32_t height, std::int32_t width);
  DviWriter& PutRule(std::int32_t height, std::int32_t width);
  DviWriter& Push();
  DviWriter& Pop();
  // Movements with 1..4 byte parameters; W0/X0/Y0/Z0 move by the stored value.
  DviWriter& Right(std::int32_t amount, int bytes = 4);
  DviWriter& W(std::int32_t amount, int bytes = 4);
  DviWriter& W0();
  DviWriter& X(std::int32_t amount, int bytes = 4);
  DviWriter& X0();
  DviWriter& Down(std::int32_t amount, int bytes = 4);
  DviWriter& Y(std::int32_t amount, int bytes = 4);
  DviWriter& Y0();
  DviWriter& Z(std::int32_t amount, int bytes = 4);
  DviWriter& Z0();
  // fnt_num_k for k < 64, else fnt1..fnt4 with the fewest bytes.
  DviWriter& FontNum(std::uint32_t number);
  DviWriter& Font(std::uint32_t number, int bytes);  // fnt1..fnt4
  // xxx1..xxx4 with the special's text.
  DviWriter& Special(const std::string& text, int bytes = 1);
  DviWriter& Nop();

  // --- font definitions (in a page, or after Postamble) ----------------------
  // fnt_def1..4; `name` and `area` are written as the two length-prefixed
  // parts (a = area length, l = name length).
  DviWriter& FontDef(std::uint32_t number, const std::string& name, std::uint32_t checksum,
                     std::uint32_t scale, std::uint32_t designSize, int bytes = 1,
                     const std::string& area = "");

  // --- postamble ---------------------------------------------------------------
  struct PostValues {
    std::optional<std::int32_t> lastBop;      // p; default the last bop written (or -1)
    std::optional<std::uint32_t> num, den, mag;  // default the preamble's
    std::uint32_t maxHeight = 43725786;       // l, DVI units
    std::uint32_t maxWidth = 26362526;        // u, DVI units
    std::optional<std::uint16_t> stackDepth;  // s; default the deepest push nesting
    std::optional<std::uint16_t> pageCount;   // t; default the bops written
  };
  DviWriter& Postamble() { return Postamble(PostValues{}); }
  DviWriter& Postamble(const PostValues& values);

  // post_post: q (default the post's position), id, then `padding` bytes
  // 223 (default: 4 to 7, up to a multiple of 4 of the whole file).
  DviWriter& PostPost(std::optional<std::int32_t> postPointer = std::nullopt, std::uint8_t id = 2,
                      std::optional<int> padding = std::nullopt);

  // --- results ---------------------------------------------------------------
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::size_t Position() const { return bytes_.size(); }
  // Positions of the bops written so far, and of the post command (-1: none).
  const std::vector<std::int32_t>& BopPositions() const { return bops_; }
  std::int32_t PostPosition() const { return post_; }

 private:
  DviWriter& Command(std::uint8_t first, std::uint32_t value, int bytes);

  std::vector<std::uint8_t> bytes_;
  std::vector<std::int32_t> bops_;
  std::int32_t post_ = -1;
  std::uint32_t num_ = TexNum, den_ = TexDen, mag_ = 1000;
  int depth_ = 0, maxDepth_ = 0;
};

// The fewest bytes (1..4) that hold `value` unsigned.
int UnsignedBytes(std::uint32_t value);

// Appends the low `count` bytes of `value` big-endian, as the DVI and VF
// commands hold their parameters; a count outside 1..4 throws
// std::invalid_argument.
void AppendUnsigned(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count);

// A font definition for MakeDvi.
struct DviFont {
  std::uint32_t number = 0;
  std::string name = "cmr10";
  std::uint32_t checksum = 0;
  std::uint32_t scale = 655360;       // 10 pt
  std::uint32_t designSize = 655360;  // 10 pt
};

// A well-formed file: the preamble (mag, comment), one page per element of
// `pages` (its counters), each page selecting the first font (when there is
// one) and setting "A"; the fonts defined in the first page and the postamble.
std::vector<std::uint8_t> MakeDvi(const std::vector<DviWriter::Counters>& pages = {DviWriter::Counters{1}},
                                  const std::vector<DviFont>& fonts = {DviFont{}}, std::uint32_t mag = 1000,
                                  const std::string& comment = "");

// One page that sets "A" in each of the first `used` fonts (all by default)
// that are not Chinese fonts, every font defined in the page and the postamble.
std::vector<std::uint8_t> MakeDviUsingFonts(const std::vector<DviFont>& fonts, std::size_t used = std::size_t(-1),
                                            std::uint32_t mag = 1000);

// DBA archive: "DBA\0", DVI length, n, directory of n 24-byte entries
// (absolute offset of the member's data, its length, a 16-byte zero-padded
// name), the DVI data, then the members' data in the order added.
// Multi-byte header values are little-endian.
class DbaWriter {
 public:
  DbaWriter& SetDvi(std::vector<std::uint8_t> dvi);
  DbaWriter& AddMember(const std::string& name, std::vector<std::uint8_t> data);
  // Forced header values (default: the DVI data's length, the member count).
  DbaWriter& ForceDviLength(std::uint32_t length);
  DbaWriter& ForceEntryCount(std::int16_t count);
  std::vector<std::uint8_t> Bytes() const;
  // Where the DVI data begins: 12 + 24 x members.
  std::size_t DviOffset() const { return 12 + 24 * members_.size(); }  // as DbaDviOffset

 private:
  struct Member {
    std::string name;
    std::vector<std::uint8_t> data;
  };
  std::vector<std::uint8_t> dvi_;
  std::vector<Member> members_;
  std::optional<std::uint32_t> dviLength_;
  std::optional<std::int16_t> entryCount_;
};

// Writes `bytes` to `path`; false when that fails.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool WriteFile(const std::string& path, const std::string& text);
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

}  // namespace zerevuviv
