// The settings as the user writes them: the input is the INI file beside
// the program, its first line is also the options variable, and its lines
// (or NUL-separated pieces) are the command-line arguments. The number
// parsers, the page list, the slot font definitions ("ccfonts.def") and the
// rewriting of an old options file read the input as one text as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/Messenger.h"
#include "dvi/DocumentOpening.h"
#include "fonts/SlotFonts.h"
#include "options/NumberParsing.h"
#include "options/OptionParser.h"
#include "options/OptionsFile.h"
#include "options/ViewerOptions.h"

namespace {

using namespace zerevuviv;

std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == '\n' || c == '\0')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

// What every accepted set of options guarantees to the rest of the program.
void CheckAccepted(const TViewerOptions& options) {
  const bool valid = options.ResX > 0 && options.ResY > 0 && options.Zoom > 0 && options.Zoom <= 1 &&
                     options.OddEven >= 0 && options.OddEven <= 2 && options.BorderX.value >= 0 &&
                     options.BorderY.value >= 0 && options.PageList.size() <= MaxOptionText &&
                     options.PkPathTemplate.size() <= MaxOptionText && options.FontDir.size() <= MaxOptionText &&
                     options.PictureDirs.size() <= MaxOptionText;
  if (!valid) std::abort();
}

void ParseAsOptions(const std::string& text) {
  static const std::string programPath = ScratchPath("zerevuviv.EXE");
  static const std::string iniPath = OptionsFilePathOf(programPath);
  static const std::string variable = OptionsVariableOf(programPath);
  WriteWholeFile(iniPath, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const std::vector<std::string> pieces = Pieces(text);
  ::setenv(variable.c_str(), pieces.front().c_str(), 1);
  std::vector<const char*> argv{programPath.c_str()};
  for (const std::string& piece : pieces) argv.push_back(piece.c_str());
  TViewerOptions options;
  if (!ParseOptions(options, int(argv.size()), argv.data())) CheckAccepted(options);
}

// Each parser from the start of the text and, where it stopped at a
// separator, once more behind it, as the options chain them ("-B1cm:2in").
// A parser counts the end of the text as consumed: nothing follows it.
void ParseAsNumbers(const std::string& text) {
  const char* begin = text.c_str();
  const std::size_t length = std::strlen(begin);
  auto stoppedAtSeparator = [length](int used) { return used > 0 && std::size_t(used) <= length; };
  for (char separator : {'\0', ':', ','}) {
    double number = 0;
    const int used = ParseNumber(begin, separator, number);
    if (stoppedAtSeparator(used)) ParseNumber(begin + used, 0, number);
    std::int16_t integer = 0;
    ParseInteger(begin, separator, integer);
    TLength parsed;
    const int lengthUsed = ParseLength(begin, separator, parsed);
    if (stoppedAtSeparator(lengthUsed)) ParseLength(begin + lengthUsed, 0, parsed);
  }
  double value = 0;
  DecimalValue(text.data(), text.data() + text.size(), value);
}

void ParseAsPageList(const std::string& text) {
  TViewerOptions options;
  TSilentPlatform platform;
  TMessenger messenger(platform, options);
  TDviDocument document(options, messenger);
  if (ParsePageList(document, text) != 0) return;
  for (std::int32_t count0 : {-2147483647 - 1, -1, 0, 1, 2, 2147483647}) IsPageSelected(document, count0, 1);
}

// Every slot gets a name of at most SlotFontNameLength characters and a
// scale from 0.5 to 2.0.
void ParseAsSlotFonts(const std::string& text) {
  for (const TSlotFont& slot : ParseSlotFonts(text)) {
    if (slot.fileName.size() > SlotFontNameLength || slot.scale < SlotFontUnitScale / 2 ||
        slot.scale > SlotFontUnitScale * 2)
      std::abort();
  }
}

// The input as the old options file a save rewrites: the new text ends
// with the four settings the dialog writes, the last one the font directory.
void RewriteAsOptionsFile(const std::string& text) {
  TViewerOptions options;
  options.FontDir = "/hz";
  const std::string rewritten = RewrittenOptionsText(text, options);
  const std::string last = "\n-I/hz\n";
  if (rewritten.size() < last.size() || rewritten.compare(rewritten.size() - last.size(), last.size(), last) != 0)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The font paths must come from the input alone.
  ::unsetenv("CCPKPATH");
  ::unsetenv("CCHZPATH");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ParseAsOptions(text);
  ParseAsNumbers(text);
  ParseAsPageList(text);
  ParseAsSlotFonts(text);
  RewriteAsOptionsFile(text);
  return 0;
}
