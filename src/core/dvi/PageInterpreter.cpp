/*
 * Turns the commands of one DVI page into display-list items. InterpretPage checks the page and
 * runs a TPageInterpreter, which resets the page state, seeks to the page and passes itself to
 * WalkPage as the receiver of its commands. The hooks lead to the free functions below, which
 * append their items through AppendItem. Selecting a font sets both an index and
 * document.Page.FontKind, and SetCharacter needs the two to agree, so a font command must come
 * before the first character.
 */
#include "dvi/PageInterpreter.h"

#include <cstring>

#include "base/DocumentError.h"
#include "dvi/ChineseText.h"
#include "dvi/ColourHandler.h"
#include "dvi/CommandWalker.h"
#include "dvi/DocumentOpening.h"
#include "dvi/DviScale.h"
#include "dvi/PageMarkSpecials.h"
#include "dvi/PsPageSpecials.h"
#include "dvi/Specials.h"
#include "dvi/VirtualPackets.h"
#include "fonts/VirtualFonts.h"

namespace zerevuviv {

namespace {

const TMessage ChangedFile("DVI文件已改变, 请重新打开", "The DVI file has changed; please reopen it");

// One page's interpretation, as the command walker's hooks: the stack depth
// and the font; the walker keeps the registers.
class TPageInterpreter {
 public:
  TPageInterpreter(TDviDocument& document, int page) : document_(document), reader_(document.File.Reader), page_(page) {
    // The one buffer serves every special of the page, so short ones need no further allocation.
    special_.reserve(SpecialLengthLimit);
  }

  void Run() {
    // The reset must come before the walk, since the hooks append to the list and marks that it
    // clears.
    Reset();
    // Page offsets count from BaseOffset; the sum is made in 64 bits so that it cannot overflow
    // 32.
    reader_.Seek(std::int64_t(document_.File.BaseOffset) + document_.File.Pages[std::size_t(page_)].offset);
    WalkPage(reader_, *this);
    FinishPageMarks(document_);
    // The closing item separates pages in a list: TEmPointIndex counts these items to keep a line
    // from finding another page's point.
    TDisplayItem end;
    end.type = TItemType::PageEnd;
    AppendItem(document_, end);
  }

  std::int32_t Dimension(std::int32_t value) const { return value; }

  std::int32_t Character(std::uint8_t c, const TStackEntry& at) {
    RequireFont(document_, font_);
    return SetCharacter(document_, font_.index, c, at.h, at.v);
  }

  // DVI rule commands give the height a before the width b, and AppendRule takes them in that
  // order.
  void Rule(std::int32_t a, std::int32_t b, const TStackEntry& at) { AppendRule(document_, a, b, at.h, at.v); }

  void Font(std::uint32_t number) { SelectPageFont(document_, number, font_); }

  void Special(std::uint32_t length, const TStackEntry& at) {
    if (ReadSpecial(reader_, length, special_)) DispatchSpecial(document_, special_, at.h, at.v);
  }

  void Push(const TStackEntry& registers) {
    // depth_ is the next free entry, so a push at depth_ equal to the stack's size would write
    // past its end.
    if (depth_ >= document_.Page.Stack.size()) DocumentError(document_, TMessage("DVI堆栈上溢", "DVI stack overflow!"));
    document_.Page.Stack[depth_++] = registers;
  }

  void Pop(TStackEntry& registers) {
    if (depth_ == 0) DocumentError(document_, TMessage("DVI堆栈下溢", "DVI stack underflow!"));
    registers = document_.Page.Stack[--depth_];
  }

  [[noreturn]] void Forbidden(std::uint8_t) {
    DocumentError(document_, FormatPair("非法DVI文件", "Forbidden command found while scanning page %d", page_));
  }

  void OtherCommand() { DropPendingHanzi(document_); }

 private:
  void Reset() {
    document_.Page.PictureNames.clear();
    document_.Page.Marks.Clear();
    document_.Page.ZitiStack.clear();
    document_.Page.DisplayList.Clear();
    // -1 means that no first byte of a Chinese character is waiting, so a byte left by another
    // page cannot pair with one of this page.
    document_.Page.PendingHanziByte = -1;
    BeginPageColours(document_, page_);
    // Starting from the value stored for the page makes the result independent of which page was
    // interpreted before.
    document_.Page.CurrentZiti = document_.File.Pages[std::size_t(page_)].startZiti;
    StartPsPage(document_, page_);
  }

  TDviDocument& document_;
  TByteReader& reader_;
  const int page_;
  std::size_t depth_ = 0;  // entries of document_.Page.Stack in use
  TPageFont font_;
  std::string special_;
};

}  // namespace

// Returns 1 when the document is closed or the page is out of range, before any page state is
// touched; otherwise the result of RunDocumentOperation.
int InterpretPage(TDviDocument& document, int page) {
  if (!document.IsOpen || page < 0 || page >= int(document.File.PageCount)) return 1;
  return RunDocumentOperation(document, [&] {
    ReopenIfClosed(document);
    TPageInterpreter(document, page).Run();
  });
}

// Returns an index into PkFonts or CcFonts, or -1 for the dummy font, and sets FontKind to say
// which of them is meant. The first DviPkFontCount fonts must be in ascending order of number for
// the search to work. A PK font wins over a Chinese font of the same number.
int SelectFont(TDviDocument& document, int number) {
  const auto& pk = document.Fonts.PkFonts;
  if (document.Fonts.DviPkFontCount > 0) {
    document.Page.FontKind = TFontKind::Pk;
    // Invariant: the font, if defined, lies in [low, high); the base fonts
    // of virtual fonts after the DVI file's own are not DVI font numbers.
    std::size_t low = 0, high = document.Fonts.DviPkFontCount;
    // For numbers 3, 7 and 12 and a wanted 12, middle is 1, then low becomes 2 and middle 2 is the
    // match.
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (pk[middle].number == number) return int(middle);
      if (pk[middle].number < number)
        low = middle + 1;
      else
        high = middle;
    }
  }
  for (std::size_t i = 0; i < document.Fonts.CcFonts.size(); ++i) {
    if (document.Fonts.CcFonts[i].number == number) {
      document.Page.FontKind = TFontKind::Chinese;
      return int(i);
    }
  }
  if (number == document.Fonts.DummyFontNumber) {
    document.Page.FontKind = TFontKind::Dummy;
    return -1;
  }
  DocumentError(document, TMessage::Same(Format("Undefined font no.: %d, location=%ld", number,
                                                long(document.File.Reader.Position()))));
}

void SelectPageFont(TDviDocument& document, std::uint32_t number, TPageFont& font) {
  // Only the low 8 bits of the number count, so font 300 selects font 44.
  font.index = SelectFont(document, int(number % 256));
  font.selected = true;
  // SetCharacter does not pass the font index on for Chinese text, so it is kept in the page
  // state.
  if (document.Page.FontKind == TFontKind::Chinese) document.Page.CurrentCcFont = font.index;
}

void RequireFont(TDviDocument& document, const TPageFont& font) {
  // The flag is tested rather than the index, because -1 is a valid index for the dummy font.
  if (font.selected) return;
  DocumentError(document, FormatPair("非法DVI文件: 选择字库之前出现字符, 位置=%ld",
                                     "Invalid DVI file: character before any font command, location=%ld",
                                     long(document.File.Reader.Position())));
}

bool ReadSpecial(TByteReader& reader, std::uint32_t length, std::string& text) {
  // Lengths from the limit upwards do not fit the buffer below and take another way, which may
  // return false; the special is then not dispatched.
  if (length >= SpecialLengthLimit) return ReadLongPsSpecial(reader, length, text);
  char bytes[SpecialLengthLimit];
  reader.Read(reinterpret_cast<std::uint8_t*>(bytes), length);
  // The bytes have no terminator of their own, so strnlen stops at length; a zero byte inside ends
  // the text early.
  text.assign(bytes, strnlen(bytes, length));
  return true;
}

// Returns the advance for the walker. It is 0 for a dummy-font character, which only changes
// state, and for a byte that does not yet complete a Chinese code.
std::int32_t SetCharacter(TDviDocument& document, int font, std::uint8_t c, std::int32_t h, std::int32_t v) {
  if (document.Page.FontKind == TFontKind::Chinese) {
    int code = 0;
    return CompleteHanziCode(document, c, code) ? PlaceHanzi(document, code, h, v) : 0;
  }
  if (document.Page.FontKind == TFontKind::Dummy) {
    SetZiti(document, c);
    return 0;
  }
  if (IsVirtualFont(document.Fonts, std::size_t(font)))
    return SetVirtualCharacter(document, std::size_t(font), c, h, v);
  const std::int32_t index = FindPkGlyph(document.Fonts.PkGlyphs, std::size_t(font), c);
  if (index < 0) DocumentError(document, TMessage("非法字符", "Forbiden char. no. found"));
  const TPkGlyph& glyph = document.Fonts.PkGlyphs.glyphs[std::size_t(index)];
  TDisplayItem item;
  item.width = std::int16_t(glyph.width);
  item.height = std::int16_t(glyph.height);
  // The reference point is rounded first and the glyph's whole-pixel offset subtracted after, so
  // glyphs on one baseline share its row: a v that rounds to 500 with a voff of 30 gives a y of
  // 470.
  item.x = std::int16_t(ScaleToPixels(h, TScaleMode::Round, document.File.FixedX) - glyph.hoff);
  item.y = std::int16_t(ScaleToPixels(v, TScaleMode::Round, document.File.FixedY) - glyph.voff);
  item.base = glyph.voff;
  item.ref = std::uint32_t(index);
  item.type = TItemType::PkChar;
  AppendItem(document, item);
  return glyph.advance;
}

void AppendRule(TDviDocument& document, std::int32_t a, std::int32_t b, std::int32_t h, std::int32_t v) {
  TDisplayItem item;
  // Raising the size gives even a rule of 0.1 pixel one full pixel, where rounding would make it
  // vanish.
  item.width = ScaleToPixels(b, TScaleMode::Ceil, document.File.FixedX);
  item.height = ScaleToPixels(a, TScaleMode::Ceil, document.File.FixedY);
  item.x = ScaleToPixels(h, TScaleMode::Round, document.File.FixedX);
  // The rule's lowest row is the one of the reference point: with v at 100 and a height of 3, y is
  // 98 and the rows are 98 to 100.
  item.y = std::int16_t(ScaleToPixels(v, TScaleMode::Round, document.File.FixedY) - item.height + 1);
  item.base = std::int16_t(item.height - 1);
  item.type = TItemType::Rule;
  AppendItem(document, item);
}

void AppendItem(TDviDocument& document, const TDisplayItem& item) {
  bool appended;
  if (document.Page.PostScript.textDepth > 0 && item.type != TItemType::Layer && item.type != TItemType::Ink &&
      item.type != TItemType::Paper) {
    // Items within pgf text are placed by PlaceInPgfText, on a copy because the caller's item is
    // const. The three types excepted above go in as given.
    TDisplayItem placed = item;
    PlaceInPgfText(document.Page.PostScript, placed);
    appended = document.Page.DisplayList.Append(placed);
  } else {
    appended = document.Page.DisplayList.Append(item);
  }
  if (!appended) DocumentError(document, ChangedFile);
}

}  // namespace zerevuviv
