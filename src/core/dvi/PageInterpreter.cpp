#include "dvi/PageInterpreter.h"

#include <cstring>

#include "dvi/ChineseText.h"
#include "dvi/DocumentError.h"
#include "dvi/DocumentOpening.h"
#include "dvi/DviScale.h"
#include "dvi/Specials.h"
#include "dvi/VirtualPackets.h"
#include "fonts/VirtualFonts.h"

namespace zerevuviv {

namespace {

constexpr std::array<std::int8_t, 256> MakeParameterBytes() {
  std::array<std::int8_t, 256> bytes{};  // set_char, nop, eop, push, pop, w0..z0, fnt_num: none
  for (int n = 1; n <= 4; ++n) {
    bytes[OpSet1 + n - 1] = std::int8_t(n);         // set1..4: the character
    bytes[OpPut1 + n - 1] = std::int8_t(n);         // put1..4: the character
    bytes[OpRight1 + n - 1] = std::int8_t(n);       // right1..4
    bytes[OpW1 + n - 1] = std::int8_t(n);           // w1..4
    bytes[OpX1 + n - 1] = std::int8_t(n);           // x1..4
    bytes[OpDown1 + n - 1] = std::int8_t(n);        // down1..4
    bytes[OpY1 + n - 1] = std::int8_t(n);           // y1..4
    bytes[OpZ1 + n - 1] = std::int8_t(n);           // z1..4
    bytes[OpFnt1 + n - 1] = std::int8_t(n);         // fnt1..4: the font number
    bytes[OpXxx1 + n - 1] = std::int8_t(n);         // xxx1..4: the length; the text follows
    bytes[OpFntDef1 + n - 1] = std::int8_t(n + 12); // fnt_def1..4: k, c, s, d; a, l, name follow
  }
  bytes[OpSetRule] = 8;  // a, b
  bytes[OpPutRule] = 8;  // a, b
  bytes[OpBop] = 44;     // ten counters and the back pointer
  for (int op = OpPre; op < 256; ++op) bytes[op] = -1;  // pre, post, post_post, undefined
  return bytes;
}

// DVI positions wrap around like the 32-bit registers they are, instead of
// overflowing on a hostile file.
std::int32_t Add(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) + std::uint32_t(b)); }

const TMessage ChangedFile("DVI文件已改变, 请重新打开", "The DVI file has changed; please reopen it");

// One page's interpretation: the registers, the stack depth and the font.
class TPageInterpreter {
 public:
  TPageInterpreter(TDviDocument& document, int page) : document_(document), reader_(document.Reader), page_(page) {
    special_.reserve(SpecialLengthLimit);
  }

  void Run() {
    Reset();
    reader_.Seek(std::int64_t(document_.BaseOffset) + document_.Pages[page_].offset);
    // Invariant: the reader stands on the next command of the page.
    for (;;) {
      const std::uint8_t op = reader_.ReadByte();
      if (op >= OpSet1 && op != OpSet1 && op != OpPut1) DropPendingHanzi(document_);
      if (op == OpEop) break;
      Execute(op);
    }
    TDisplayItem end;
    end.type = ItemPageEnd;
    AppendItem(document_, end);
  }

 private:
  void Reset() {
    document_.PictureNames.clear();
    document_.ZitiStack.clear();
    document_.DisplayList.Clear();
    document_.PendingHanziByte = -1;
    document_.CurrentZiti = document_.Pages[page_].startZiti;
  }

  void Execute(std::uint8_t op) {
    if (op < OpSet1) return SetChar(op, true);
    switch (op) {
      case OpSet1: return SetChar(reader_.ReadByte(), true);
      case OpPut1: return SetChar(reader_.ReadByte(), false);
      case OpSetRule: return Rule(true);
      case OpPutRule: return Rule(false);
      case OpPush: return Push();
      case OpPop: return Pop();
      default: break;
    }
    if (op >= OpPre)
      DocumentError(document_, FormatPair("非法DVI文件", "Forbidden command found while scanning page %d", page_));
    if (op >= OpFntDef1) return SkipFontDefinition(reader_, op);
    if (op >= OpXxx1) return Special(op);
    if (op >= OpFntNum0) return ExecuteFontCommand(document_, op, font_);
    if (op >= OpRight1) return Move(op);
    // set2..4, put2..4, nop and bop: nothing is placed.
    reader_.Skip(std::uint32_t(DviParameterBytes[op]));
  }

  void SetChar(std::uint8_t c, bool advance) {
    RequireFont(document_, font_);
    const std::int32_t width = SetCharacter(document_, font_.index, c, registers_.h, registers_.v);
    if (advance) registers_.h = Add(registers_.h, width);
  }

  void Rule(bool advance) {
    const std::int32_t a = reader_.ReadSigned(4), b = reader_.ReadSigned(4);
    AppendRule(document_, a, b, registers_.h, registers_.v);
    if (advance) registers_.h = Add(registers_.h, b);
  }

  void Push() {
    if (depth_ >= document_.Stack.size()) DocumentError(document_, TMessage("DVI堆栈上溢", "DVI stack overflow!"));
    document_.Stack[depth_++] = registers_;
  }

  void Pop() {
    if (depth_ == 0) DocumentError(document_, TMessage("DVI堆栈下溢", "DVI stack underflow!"));
    registers_ = document_.Stack[--depth_];
  }

  // right, w, x, down, y, z (143..170).
  void Move(std::uint8_t op) {
    TStackEntry& r = registers_;
    if (op < OpW0)
      r.h = Add(r.h, reader_.ReadSigned(op - OpRight1 + 1));
    else if (op < OpX0)
      r.h = Add(r.h, Spacing(r.w, op - OpW0));
    else if (op < OpDown1)
      r.h = Add(r.h, Spacing(r.x, op - OpX0));
    else if (op < OpY0)
      r.v = Add(r.v, reader_.ReadSigned(op - OpDown1 + 1));
    else if (op < OpZ0)
      r.v = Add(r.v, Spacing(r.y, op - OpY0));
    else
      r.v = Add(r.v, Spacing(r.z, op - OpZ0));
  }

  // w0/x0/y0/z0 (bytes 0) keep the spacing; the others set it first.
  std::int32_t Spacing(std::int32_t& spacing, int bytes) {
    if (bytes > 0) spacing = reader_.ReadSigned(bytes);
    return spacing;
  }

  void Special(std::uint8_t op) {
    if (ReadSpecial(reader_, op, special_)) DispatchSpecial(document_, special_, registers_.h, registers_.v);
  }

  TDviDocument& document_;
  TByteReader& reader_;
  const int page_;
  TStackEntry registers_{0, 0, 0, 0, 0, 0};  // h, v, w, x, y, z in DVI units
  std::size_t depth_ = 0;                    // entries of document_.Stack in use
  TPageFont font_;
  std::string special_;
};

}  // namespace

const std::array<std::int8_t, 256> DviParameterBytes = MakeParameterBytes();

int InterpretPage(TDviDocument& document, int page) {
  if (!document.IsOpen || page < 0 || page >= int(document.PageCount)) return 1;
  return RunDocumentOperation(document, [&] {
    ReopenIfClosed(document);
    TPageInterpreter(document, page).Run();
  });
}

int SelectFont(TDviDocument& document, int number) {
  const auto& pk = document.PkFonts;
  if (document.DviPkFontCount > 0) {
    document.FontKind = FontKindPk;
    // Invariant: the font, if defined, lies in [low, high); the base fonts
    // of virtual fonts after the DVI file's own are not DVI font numbers.
    std::size_t low = 0, high = document.DviPkFontCount;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (pk[middle].number == number) return int(middle);
      if (pk[middle].number < number)
        low = middle + 1;
      else
        high = middle;
    }
  }
  for (std::size_t i = 0; i < document.CcFonts.size(); ++i) {
    if (document.CcFonts[i].number == number) {
      document.FontKind = FontKindChinese;
      return int(i);
    }
  }
  if (number == document.DummyFontNumber) {
    document.FontKind = FontKindDummy;
    return -1;
  }
  DocumentError(document, TMessage::Same(Format("Undefined font no.: %d, location=%ld", number,
                                                long(document.Reader.Position()))));
}

void ExecuteFontCommand(TDviDocument& document, std::uint8_t opcode, TPageFont& font) {
  const int number =
      opcode < OpFnt1 ? opcode - OpFntNum0 : int(document.Reader.ReadUnsigned(opcode - OpFnt1 + 1) % 256);
  font.index = SelectFont(document, number);
  font.selected = true;
  if (document.FontKind == FontKindChinese) document.CurrentCcFont = font.index;
}

void RequireFont(TDviDocument& document, const TPageFont& font) {
  if (font.selected) return;
  DocumentError(document, FormatPair("非法DVI文件: 选择字库之前出现字符, 位置=%ld",
                                     "Invalid DVI file: character before any font command, location=%ld",
                                     long(document.Reader.Position())));
}

bool ReadSpecial(TByteReader& reader, std::uint8_t opcode, std::string& text) {
  const std::uint32_t length = reader.ReadUnsigned(opcode - OpXxx1 + 1);
  if (length >= SpecialLengthLimit) {
    reader.Skip(length);
    return false;
  }
  char bytes[SpecialLengthLimit];
  reader.Read(reinterpret_cast<std::uint8_t*>(bytes), length);
  text.assign(bytes, strnlen(bytes, length));
  return true;
}

void SkipFontDefinition(TByteReader& reader, std::uint8_t opcode) {
  reader.Skip(std::uint32_t(DviParameterBytes[opcode]));
  const std::uint32_t area = reader.ReadByte();
  const std::uint32_t name = reader.ReadByte();
  reader.Skip(area + name);
}

std::int32_t SetCharacter(TDviDocument& document, int font, std::uint8_t c, std::int32_t h, std::int32_t v) {
  if (document.FontKind == FontKindChinese) {
    int code = 0;
    return CompleteHanziCode(document, c, code) ? PlaceHanzi(document, code, h, v) : 0;
  }
  if (document.FontKind == FontKindDummy) {
    SetZiti(document, c);
    return 0;
  }
  if (IsVirtualFont(document, std::size_t(font))) return SetVirtualCharacter(document, std::size_t(font), c, h, v);
  const std::int32_t index = FindPkGlyph(document.PkGlyphs, std::size_t(font), c);
  if (index < 0) DocumentError(document, TMessage("非法字符", "Forbiden char. no. found"));
  const TPkGlyph& glyph = document.PkGlyphs.glyphs[std::size_t(index)];
  TDisplayItem item;
  item.width = std::int16_t(glyph.width);
  item.height = std::int16_t(glyph.height);
  item.x = std::int16_t(ScaleToPixels(h, ScaleRound, document.FixedX) - glyph.hoff);
  item.y = std::int16_t(ScaleToPixels(v, ScaleRound, document.FixedY) - glyph.voff);
  item.base = glyph.voff;
  item.ref = std::uint32_t(index);
  item.type = ItemPkChar;
  AppendItem(document, item);
  return glyph.advance;
}

void AppendRule(TDviDocument& document, std::int32_t a, std::int32_t b, std::int32_t h, std::int32_t v) {
  TDisplayItem item;
  item.width = ScaleToPixels(b, ScaleCeil, document.FixedX);
  item.height = ScaleToPixels(a, ScaleCeil, document.FixedY);
  item.x = ScaleToPixels(h, ScaleRound, document.FixedX);
  item.y = std::int16_t(ScaleToPixels(v, ScaleRound, document.FixedY) - item.height + 1);
  item.base = std::int16_t(item.height - 1);
  item.type = ItemRule;
  AppendItem(document, item);
}

void AppendItem(TDviDocument& document, const TDisplayItem& item) {
  if (!document.DisplayList.Append(item)) DocumentError(document, ChangedFile);
}

}  // namespace zerevuviv
