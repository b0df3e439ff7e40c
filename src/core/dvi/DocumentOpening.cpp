#include "dvi/DocumentOpening.h"

#include <algorithm>
#include <bitset>
#include <climits>
#include <cstdlib>
#include <new>

#include "base/DocumentError.h"
#include "base/DviOpcodes.h"
#include "fonts/VirtualFonts.h"
#include "messages/Message.h"
#include "options/NumberParsing.h"

namespace zerevuviv {

namespace {

const TMessage CannotOpen("打不开DVI文件或非法文件类型", "Cannot open DVI file or invalid file type.");
const TMessage CannotReopen("DVI文件打开失败", "Cannot reopen DVI file!");
const TMessage InvalidFile("非法DVI文件", "Invalid DVI file");
const TMessage InvalidId("非法DVI文件", "Invalid id.");
const TMessage NoPostPost("非法DVI文件", "Can not find the post_post command");
const TMessage NoPostamble("非法DVI文件", "Can not find the postamble");
const TMessage InvalidChain("非法DVI文件", "Invalid page pointer chaine");
const TMessage InvalidPagePointer("非法DVI文件", "Invalid page pointer");
const TMessage NoSelectedPages("没有选中的页号", "No page(s) found in the selected range");
const TMessage ForbiddenCommand("非法DVI文件", "Forbidden command found in postamble");
const TMessage FontNumberTooLarge("字库号>255", "Font no.>255");

constexpr std::uint8_t OpTrailer = 223, DviId = 2;
constexpr std::int32_t NoPointer = -1;
constexpr std::int64_t PostambleFontsOffset = 29;  // post, p, num, den, mag, l, u, s, t
constexpr std::int64_t BopCountersBytes = 40;      // ten counters

// Reads the DVI data of the document: positions count from its start and
// every read stays inside its length, so that pointers into a DBA archive's
// members or beyond the file end as the reader's end of data.
class TDviData {
 public:
  TDviData(TByteReader& reader, std::int64_t base, std::int64_t length)
      : reader_(reader), base_(base), length_(length) {}

  std::int64_t Length() const { return length_; }
  bool Contains(std::int64_t position) const { return position >= 0 && position < length_; }
  std::int64_t Position() const { return reader_.Position() - base_; }

  void Seek(std::int64_t position) {
    if (position < 0 || position > length_) End();
    reader_.Seek(base_ + position);
  }
  std::uint8_t ByteAt(std::int64_t position) {
    Seek(position);
    return Byte();
  }
  std::uint8_t Byte() {
    Need(1);
    return reader_.ReadByte();
  }
  std::uint32_t Unsigned(int count) {
    Need(count);
    return reader_.ReadUnsigned(count);
  }
  std::int32_t Signed(int count) {
    Need(count);
    return reader_.ReadSigned(count);
  }
  std::string Text(std::size_t count) {
    Need(std::int64_t(count));
    return reader_.ReadText(count);
  }
  void Skip(std::uint32_t count) {
    Need(count);
    reader_.Skip(count);
  }

 private:
  void Need(std::int64_t count) const {
    if (Position() + count > length_) End();
  }
  [[noreturn]] void End() const { throw TEndOfData{reader_.EndMessage()}; }

  TByteReader& reader_;
  std::int64_t base_;
  std::int64_t length_;
};

struct TFontDefinition {
  std::uint32_t number = 0;
  std::uint32_t checksum = 0;
  std::int32_t scale = 0;       // DVI units
  std::int32_t designSize = 0;  // DVI units
  std::string name;             // area and name joined
};

bool EqualsIgnoringCase(const std::string& text, std::size_t count, const char* other) {
  if (text.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (ToUpperAscii(text[i]) != ToUpperAscii(other[i])) return false;
  }
  return true;
}

TFontKind KindOf(const std::string& name) {
  if (name.size() == 7 && EqualsIgnoringCase(name, 7, "ccdummy")) return TFontKind::Dummy;
  if (EqualsIgnoringCase(name, 5, "ccfnt")) return TFontKind::Chinese;
  return TFontKind::Pk;
}

// The rest of a fnt_def command whose opcode has been read.
TFontDefinition ReadFontDefinition(TDviDocument& document, TDviData& data, std::uint8_t command) {
  TFontDefinition font;
  font.number = data.Unsigned(command - (OpFntDef1 - 1));
  if (font.number > 255) DocumentError(document, FontNumberTooLarge);
  font.checksum = data.Unsigned(4);
  font.scale = data.Signed(4);
  font.designSize = data.Signed(4);
  const std::size_t areaLength = data.Byte();
  const std::size_t nameLength = data.Byte();
  font.name = data.Text(areaLength + nameLength);
  return font;
}

bool IsFontDef(std::uint8_t command) { return command >= OpFntDef1 && command <= OpFntDef4; }

// Steps 4 to 6: the DBA header, the comment and the DVI data's extent.
TDviData LocateDviData(TDviDocument& document) {
  TByteReader& reader = document.File.Reader;
  std::uint8_t header[12];
  reader.Seek(0);
  reader.Read(header, sizeof header);
  std::int64_t length = reader.FileLength();
  if (header[0] == 'D' && header[1] == 'B' && header[2] == 'A' && header[3] == 0) {
    length = std::int64_t(header[4]) | std::int64_t(header[5]) << 8 | std::int64_t(header[6]) << 16 |
             std::int64_t(header[7]) << 24;
    document.File.EntryCount = std::int16_t(std::uint16_t(header[8] | header[9] << 8));
    if (document.File.EntryCount < 0) DocumentError(document, InvalidFile);
    document.File.BaseOffset = 12 + 24 * std::int32_t(document.File.EntryCount);
    // The archive's DVI data must lie inside the file.
    if (document.File.BaseOffset + length > reader.FileLength()) throw TEndOfData{reader.EndMessage()};
  }
  document.File.DviLength = length;
  // The pages are read through the same reader, long after this opening:
  // it stops at the data's end, before the archive's members.
  reader.SetDataEnd(document.File.BaseOffset + length);
  return TDviData(reader, document.File.BaseOffset, length);
}

void ReadComment(TDviDocument& document, TDviData& data) {
  data.Seek(14);
  const std::size_t length = data.Byte();
  document.File.Comment = data.Text(length);
  if (length > 0) {
    document.messenger.ShowProgress(Format("%s: '%s'", document.File.FileName.c_str(), document.File.Comment.c_str()));
  }
  document.File.IsMer2Dvi = document.File.Comment.compare(0, 7, "Mer2Dvi") == 0;
  const std::int16_t shift = document.File.IsMer2Dvi ? 470 : 0;
  document.File.HanziBounds = {{std::int16_t(1410 + shift), std::int16_t(5170 + shift), std::int16_t(8178 + shift)}};
}

// Steps 6 to 8: the trailing 223 bytes, the id and post_post; gives q.
std::int64_t FindPostamblePointer(TDviDocument& document, TDviData& data) {
  data.Seek(data.Length() - 4);
  for (int i = 0; i < 4; ++i) {
    if (data.Byte() != OpTrailer) DocumentError(document, InvalidFile);
  }
  std::int64_t e = data.Length() - 1;
  while (e >= 0 && data.ByteAt(e) == OpTrailer) --e;
  if (e < 0 || data.ByteAt(e) != DviId) DocumentError(document, InvalidId);
  if (e - 5 < 0 || data.ByteAt(e - 5) != OpPostPost) DocumentError(document, NoPostPost);
  return data.Signed(4);
}

// Step 9: the postamble's header; gives p, the last bop.
std::int32_t ReadPostamble(TDviDocument& document, TDviData& data, std::int64_t q, std::uint16_t& pageCount) {
  if (!data.Contains(q) || data.ByteAt(q) != OpPost) DocumentError(document, NoPostamble);
  const std::int32_t lastBop = data.Signed(4);
  document.File.Num = data.Unsigned(4);
  document.File.Den = data.Unsigned(4);
  const std::uint32_t fileMag = data.Unsigned(4);
  document.File.Mag = document.options.MagOverride != 0 ? std::uint32_t(document.options.MagOverride) : fileMag;
  document.File.MaxHeight = data.Unsigned(4);
  document.File.MaxWidth = data.Unsigned(4);
  const std::uint32_t depth = data.Unsigned(2);
  document.File.StackLevels = std::uint16_t(std::min<std::uint32_t>(depth + 10, 0xFFFF));
  pageCount = std::uint16_t(data.Unsigned(2));
  return lastBop;
}

// Steps 10 to 12: the page table from the chain of back pointers. Pages at
// the end that the odd/even rule leaves out do not count.
void ReadPageChain(TDviDocument& document, TDviData& data, std::int32_t p, std::uint16_t pageCount) {
  document.File.Pages.assign(pageCount, TPageEntry{});
  std::int32_t t = pageCount;
  std::int32_t i = t - 1;
  bool trimming = true;
  // Entries i + 1 .. pageCount - 1 are filled; p points to the bop of entry i.
  while (p != NoPointer) {
    if (i < 0) DocumentError(document, InvalidChain);
    TPageEntry& page = document.File.Pages[std::size_t(i)];
    page.offset = std::uint32_t(p);
    if (!data.Contains(p) || data.ByteAt(p) != OpBop) DocumentError(document, InvalidPagePointer);
    page.count0 = data.Signed(4);
    data.Skip(BopCountersBytes - 4);
    p = data.Signed(4);
    page.present = true;
    if (trimming) {
      if (!IsPageSelected(document, page.count0, i + 1)) {
        --t;
      } else {
        trimming = false;
      }
    }
    --i;
  }
  // A chain shorter than the postamble's page count would leave entries
  // without a page: the file is as broken as one with too many bops.
  if (i >= 0) DocumentError(document, InvalidChain);
  document.File.PageCount = std::uint16_t(t);
  if (t == 0) DocumentError(document, NoSelectedPages);
}

void ComputeFactors(TDviFile& file, const TViewerOptions& options) {
  const double unit = double(file.Num) / double(file.Den) * 0.00001 / 2.54;
  file.PixelsPerUnitX = unit * options.ResX * 0.001 * double(file.Mag);
  file.PixelsPerUnitY = unit * options.ResY * 0.001 * double(file.Mag);
  file.FixedX = std::uint32_t(RoundLong(file.PixelsPerUnitX * 65536 * 65536));
  file.FixedY = std::uint32_t(RoundLong(file.PixelsPerUnitY * 65536 * 65536));
}

// Step 15: checks the postamble's font definitions and learns the dummy font.
// TeX defines each font once there; a number defined again (as dvitype
// reports it) would make one document stand for any number of fonts.
void CheckFontDefinitions(TDviDocument& document, TDviData& data, std::int64_t fontsStart) {
  data.Seek(fontsStart);
  std::bitset<256> defined;
  for (;;) {
    const std::uint8_t command = data.Byte();
    if (command == OpNop) continue;
    if (command == OpPostPost) return;
    if (!IsFontDef(command)) DocumentError(document, ForbiddenCommand);
    const TFontDefinition font = ReadFontDefinition(document, data, command);
    if (defined[font.number])
      DocumentError(document, FormatPair("字库号%u在文件尾重复定义", "Font no. %u is defined twice in the postamble",
                                         unsigned(font.number)));
    defined[font.number] = true;
    if (KindOf(font.name) == TFontKind::Dummy) document.Fonts.DummyFontNumber = std::int16_t(font.number);
  }
}

TCcFontDef MakeCcFont(const TDviFile& file, const TViewerOptions& options, const TFontDefinition& font) {
  TCcFontDef cc;
  cc.number = std::uint8_t(font.number);
  cc.designSize = font.designSize;
  cc.width = std::max<std::int16_t>(1, RoundShort(font.designSize * file.PixelsPerUnitX));
  // A Chinese font's checksum is its character height in points with 20
  // fraction bits.
  const double height = font.checksum * options.ResY / (72.27 * 1048576.0) * double(file.Mag) * 0.001;
  cc.height = std::max<std::int16_t>(1, RoundShort(height));
  return cc;
}

// Steps 16 and 17: both font lists, sorted.
void ReadFontLists(TDviDocument& document, TDviData& data, std::int64_t fontsStart) {
  data.Seek(fontsStart);
  for (;;) {
    const std::uint8_t command = data.Byte();
    if (command == OpNop) continue;
    if (!IsFontDef(command)) break;
    TFontDefinition font = ReadFontDefinition(document, data, command);
    if (std::int32_t(font.number) == document.Fonts.DummyFontNumber) continue;
    if (KindOf(font.name) == TFontKind::Chinese) {
      document.Fonts.CcFonts.push_back(MakeCcFont(document.File, document.options, font));
    } else {
      document.Fonts.PkFonts.push_back(TPkFontDef{std::uint8_t(font.number), font.checksum, font.scale,
                                            font.designSize, std::move(font.name)});
    }
  }
  std::stable_sort(document.Fonts.PkFonts.begin(), document.Fonts.PkFonts.end(),
                   [](const TPkFontDef& a, const TPkFontDef& b) { return a.number < b.number; });
  std::stable_sort(document.Fonts.CcFonts.begin(), document.Fonts.CcFonts.end(), [](const TCcFontDef& a, const TCcFontDef& b) {
    return a.width != b.width ? a.width > b.width : a.height > b.height;
  });
}

// The decimal integer at the start of `text` (sign and digits, the rest
// ignored), held to the 32-bit range.
std::int32_t LeadingInteger(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return std::int32_t(value);
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// One item: "n", or "a:b" with either side possibly empty.
TPageRange ParseRange(const std::string& item) {
  const std::size_t colon = item.find(':');
  if (colon == std::string::npos) {
    const std::int32_t n = LeadingInteger(Trimmed(item));
    return TPageRange{n, n};
  }
  const std::string low = Trimmed(item.substr(0, colon));
  const std::string high = Trimmed(item.substr(colon + 1));
  return TPageRange{low.empty() ? -2147483647 : LeadingInteger(low),
                    high.empty() ? 2147483647 : LeadingInteger(high)};
}

// The items of the list up to the first empty one.
std::vector<std::string> ListItems(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find(';', start);
    const std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (Trimmed(item).empty()) break;
    items.push_back(item);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

}  // namespace

int OpenDocument(TDviDocument& document, const std::string& fileName) {
  if (fileName.empty()) return 1;
  CloseDocument(document);
  document.File.FileName = fileName;
  return RunDocumentOperation(document, [&document] {
    if (!document.File.Reader.Open(document.File.FileName)) DocumentError(document, CannotOpen);
    TDviData data = LocateDviData(document);
    ReadComment(document, data);
    const std::int64_t q = FindPostamblePointer(document, data);
    std::uint16_t pageCount = 0;
    const std::int32_t lastBop = ReadPostamble(document, data, q, pageCount);
    ReadPageChain(document, data, lastBop, pageCount);
    CreateZitiSlots(document.Fonts);
    ComputeFactors(document.File, document.options);
    CheckFontDefinitions(document, data, q + PostambleFontsOffset);
    ReadFontLists(document, data, q + PostambleFontsOffset);
    document.Fonts.DviPkFontCount = document.Fonts.PkFonts.size();
    LoadVirtualFonts(document);
    document.IsOpen = true;
  });
}

void ReopenIfClosed(TDviDocument& document) {
  if (document.File.Reader.IsOpen()) return;
  if (!document.File.Reader.Open(document.File.FileName)) DocumentError(document, CannotReopen);
  document.File.Reader.SetDataEnd(std::int64_t(document.File.BaseOffset) + document.File.DviLength);
}

int ParsePageList(TDviDocument& document, const std::string& list) {
  document.File.Ranges.clear();
  try {
    const std::vector<std::string> items = ListItems(list);
    std::vector<TPageRange> ranges;
    ranges.reserve(items.size());
    for (const std::string& item : items) ranges.push_back(ParseRange(item));
    document.File.Ranges = std::move(ranges);
  } catch (const std::bad_alloc&) {
    document.File.Ranges.clear();
    return 1;
  }
  return 0;
}

bool IsPageSelected(const TDviDocument& document, std::int32_t count0, std::int32_t position) {
  const TViewerOptions& options = document.options;
  const std::int32_t x = options.UseSequenceNumbers != 0 ? position : count0;
  const bool odd = (std::uint32_t(x) & 1u) != 0;
  if (options.OddEven == 1 && !odd) return false;
  if (options.OddEven == 2 && odd) return false;
  if (document.File.Ranges.empty()) return true;
  return std::any_of(document.File.Ranges.begin(), document.File.Ranges.end(),
                     [x](const TPageRange& r) { return r.low <= x && x <= r.high; });
}

}  // namespace zerevuviv
