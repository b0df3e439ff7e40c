#include "options/OptionParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "messages/Message.h"
#include "options/NumberParsing.h"
#include "options/UserFiles.h"
#include "platform/FileAccess.h"

namespace zerevuviv {

namespace {

constexpr std::size_t IniPieceLength = 2047;  // characters of a line read at once

// Where a token came from, as the message for an invalid one names it.
enum class TSource { IniFile, UserIniFile, CommandLine };

struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

// A NUL byte in the INI file or the variable separates tokens like a blank.
bool IsSeparator(char c) { return IsBlank(c) || c == '\0'; }

// Characters of a text, one at a time.
class TTextChars {
 public:
  explicit TTextChars(std::string text) : text_(std::move(text)) {}
  bool Next(char& c) {
    if (position_ == text_.size()) return false;
    c = text_[position_++];
    return true;
  }

 private:
  std::string text_;
  std::size_t position_ = 0;
};

// Characters of the INI file outside its comment lines (a "%" first on a
// line). The file is read in pieces of at most IniPieceLength characters,
// none spanning two lines; a long line is a comment as a whole, and a token
// is not broken where one piece of it ends.
class TIniChars {
 public:
  explicit TIniChars(std::FILE* file) : file_(file) {}
  bool Next(char& c) {
    while (position_ == piece_.size()) {
      if (!ReadUsefulPiece()) return false;
    }
    c = piece_[position_++];
    return true;
  }

 private:
  // The next piece that is not part of a comment line; false at the end.
  bool ReadUsefulPiece() {
    while (ReadPiece()) {
      if (lineStart_ && piece_[0] == '%') inComment_ = true;
      const bool comment = inComment_;
      lineStart_ = piece_.back() == '\n';
      if (lineStart_) inComment_ = false;
      if (!comment) return true;
    }
    return false;
  }

  // Up to IniPieceLength characters, ending after a line feed if one comes.
  bool ReadPiece() {
    piece_.clear();
    position_ = 0;
    if (file_ == nullptr) return false;
    int c = 0;
    while (piece_.size() < IniPieceLength && (c = std::getc(file_)) != EOF) {
      piece_ += static_cast<char>(c);
      if (c == '\n') break;
    }
    return !piece_.empty();
  }

  std::FILE* file_;
  std::string piece_;
  std::size_t position_ = 0;
  bool lineStart_ = true;
  bool inComment_ = false;
};

// The next run of at most MaxOptionText non-blank characters; the rest of a
// longer run is the next token. false when the characters are used up.
// `ended` is the separator after the word ('\0' at the end of the text).
template <class TChars>
bool TakeWord(TChars& chars, std::string& word, char* ended = nullptr) {
  word.clear();
  char c = 0;
  if (ended) *ended = '\0';
  while (word.size() < MaxOptionText && chars.Next(c)) {
    if (!IsSeparator(c)) {
      word += c;
    } else if (!word.empty()) {
      if (ended) *ended = c;
      break;
    }
  }
  return !word.empty();
}

// The editor template holds blanks: in the INI file it is the rest of the
// line after "--editor=".
void TakeRestOfLine(TIniChars& chars, char ended, std::string& token) {
  if (ended == '\n' || ended == '\0') return;
  token += ended;
  char c = 0;
  while (token.size() < IniPieceLength && chars.Next(c) && c != '\n') token += c;
  while (!token.empty() && IsSeparator(token.back())) token.pop_back();
}

// The tokens of the three sources in order: the options variable, the INI
// file, the command-line arguments after the program path. The variable's
// tokens are read while the INI file is open, so they count as the file's
// when it exists and as the command line's when it does not.
class TOptionTokens {
 public:
  TOptionTokens(const char* variable, std::FILE* iniFile, std::FILE* userIniFile, int argc, const char* const* argv)
      : variable_(variable != nullptr ? variable : ""),
        ini_(iniFile),
        userIni_(userIniFile),
        variableSource_(iniFile != nullptr ? TSource::IniFile : TSource::CommandLine),
        argc_(argc),
        argv_(argv) {}

  bool Next(std::string& token, TSource& source) {
    if (TakeWord(variable_, token)) {
      source = variableSource_;
      return true;
    }
    char ended = '\0';
    if (TakeWord(ini_, token, &ended)) {
      if (token.rfind(EditorOptionPrefix, 0) == 0) TakeRestOfLine(ini_, ended, token);
      source = TSource::IniFile;
      return true;
    }
    // The user's own options after the system-wide ones.
    if (TakeWord(userIni_, token)) {
      source = TSource::UserIniFile;
      return true;
    }
    // A command-line argument is one token, whatever it holds or how long.
    while (nextArgument_ < argc_) {
      const char* argument = argv_[nextArgument_++];
      if (argument == nullptr) continue;
      token = argument;
      source = TSource::CommandLine;
      return true;
    }
    return false;
  }

 private:
  TTextChars variable_;
  TIniChars ini_;
  TIniChars userIni_;
  TSource variableSource_;
  int argc_;
  const char* const* argv_;
  int nextArgument_ = 1;
};

// --- Values of options ------------------------------------------------------

std::int16_t ClampToShort(std::int32_t value) {
  if (value < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  if (value > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(value);
}

std::string CutToOptionText(const std::string& text) { return text.substr(0, MaxOptionText); }

// A document name whose last component has no "." names a DVI file. (Looking
// only at the last component keeps "proj.v2/paper" from passing for a name
// with an extension.)
std::string WithDviExtension(std::string name) {
  const std::size_t separator = name.find_last_of("/\\:");
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  if (name.find('.', nameStart) == std::string::npos) name += ".DVI";
  return name;
}

// --- One handler per option letter; false when the argument is invalid ------

bool SetBorder(TViewerOptions& options, const char* argument) {
  if (*argument == '\0') return true;
  if (std::strchr(argument, ':') == nullptr) return false;
  TLength x, y;
  const int used = ParseLength(argument, ':', x);
  if (used == 0 || ParseLength(argument + used, 0, y) == 0) return false;
  if (x.value < 0 || y.value < 0) return false;
  options.BorderX = x;
  options.BorderY = y;
  return true;
}

bool SetEnglish(TViewerOptions& options, const char*) {
  options.Chinese = 0;
  return true;
}

bool SetFontDir(TViewerOptions& options, const char* argument) {
  options.FontDir = CutToOptionText(argument);
  return true;
}

bool SetMagnification(TViewerOptions& options, const char* argument) {
  if (*argument != '\0') options.MagOverride = LeadingInteger(argument);
  return true;
}

bool SetPictureDirs(TViewerOptions& options, const char* argument) {
  options.PictureDirs = CutToOptionText(argument);
  return true;
}

bool SetPageList(TViewerOptions& options, const char* argument) {
  options.PageList = CutToOptionText(argument);
  return true;
}

bool SetPkPath(TViewerOptions& options, const char* argument) {
  options.PkPathTemplate = CutToOptionText(argument);
  return true;
}

bool SetResolution(TViewerOptions& options, const char* argument) {
  if (*argument == '\0') return true;
  double x = 0;
  const int used = ParseNumber(argument, ':', x);
  if (used == 0) return false;
  double y = x;
  if (argument[used] != '\0' && ParseNumber(argument + used, 0, y) == 0) return false;
  if (!(x > 0 && y > 0)) return false;
  options.ResX = x;
  options.ResY = y;
  return true;
}

bool SetOddEven(TViewerOptions& options, const char* argument) {
  const std::int32_t value = LeadingInteger(argument);
  if (value < 0 || value > 2) return false;
  options.OddEven = static_cast<std::int16_t>(value);
  return true;
}

bool SetSequenceNumbers(TViewerOptions& options, const char* argument) {
  options.UseSequenceNumbers = ClampToShort(LeadingInteger(argument));
  return true;
}

bool SetZoom(TViewerOptions& options, const char* argument) {
  while (IsBlank(*argument)) ++argument;
  const bool negative = *argument == '-';
  if (*argument == '-' || *argument == '+') ++argument;
  double value = 0;
  if (!DecimalValue(argument, argument + std::strlen(argument), value)) return false;
  if (negative || !(value > 0)) return false;
  options.Zoom = value > 1 ? 1 / value : value;
  return true;
}

bool SetGamma(TViewerOptions& options, const char* argument) {
  if (*argument == '\0') return true;
  double gamma = 0;
  if (ParseNumber(argument, ':', gamma) == 0) return false;
  options.Gamma = gamma;
  return true;
}

bool Ignore(TViewerOptions&, const char*) { return true; }

struct TOptionLetter {
  char letter;  // upper case
  bool (*apply)(TViewerOptions&, const char* argument);
};

const TOptionLetter OptionLetters[] = {
    {'B', SetBorder},
    {'E', SetEnglish},
    {'F', SetPictureDirs},
    {'I', SetFontDir},
    {'M', SetMagnification},
    {'N', SetPageList},
    {'P', SetPkPath},
    {'R', SetResolution},
    {'U', SetOddEven},
    {'V', SetSequenceNumbers},
    {'Z', SetZoom},
    {'^', SetGamma},
    // Accepted, with no effect in this program.
    {'!', Ignore}, {'#', Ignore}, {'&', Ignore}, {'@', Ignore}, {'A', Ignore},
    {'G', Ignore}, {'H', Ignore}, {'T', Ignore}, {'X', Ignore},
};

// Applies one option token (it begins with "-"); false when it is invalid.
bool ApplyOption(TViewerOptions& options, const std::string& token) {
  if (token.size() == 1) return true;  // "-" alone
  const char letter = ToUpperAscii(token[1]);
  for (const TOptionLetter& entry : OptionLetters) {
    if (entry.letter == letter) return entry.apply(options, token.c_str() + 2);
  }
  return false;
}

// The message pair is chosen in the language in force when the token is met.
std::string InvalidOptionMessage(const TViewerOptions& options, const std::string& token, TSource source,
                                 const std::string& optionsFilePath) {
  const TMessage invalid = FormatPair("非法可选项 \"%s\"", "Invalid option \"%s\" ", token.c_str());
  const TMessage where = source != TSource::CommandLine
                             ? FormatPair("(出现在文件\"%s\"中)", "in the initialization file\n\"%s\".",
                                          optionsFilePath.c_str())
                             : TMessage("(出现在命令行中)", "in the command line.");
  const bool chinese = options.Chinese != 0;
  return invalid.Text(chinese) + where.Text(chinese);
}

// The default font places beside the program, then the two path variables,
// each cut to the length of an option text.
void SetFontPaths(TViewerOptions& options, const std::string& programPath) {
  const std::string programDir = ProgramDirOf(programPath);
  options.FontDir = programDir + "HZFONTS";
  options.PkPathTemplate = programDir + "PIXEL/DPI$d";
  if (const char* pkPath = std::getenv("CCPKPATH")) options.PkPathTemplate = CutToOptionText(pkPath);
  if (const char* fontDir = std::getenv("CCHZPATH")) options.FontDir = CutToOptionText(fontDir);
}

}  // namespace

std::optional<std::string> ParseOptions(TViewerOptions& options, int argc, const char* const* argv) {
  const std::string programPath = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  SetFontPaths(options, programPath);

  const std::string optionsFilePath = OptionsFilePathOf(programPath);
  const std::string userFilePath = UserOptionsFilePath();
  const TFileHandle iniFile(OpenForReading(optionsFilePath));
  const TFileHandle userIniFile(userFilePath.empty() ? nullptr : OpenForReading(userFilePath));
  TOptionTokens tokens(std::getenv(OptionsVariableOf(programPath).c_str()), iniFile.get(), userIniFile.get(), argc,
                       argv);

  std::string token;
  TSource source = TSource::CommandLine;
  while (tokens.Next(token, source)) {
    if (token[0] != '-') {
      options.DviName = WithDviExtension(token);
    } else if (token.rfind(EditorOptionPrefix, 0) == 0) {
      options.EditorTemplate = token.substr(std::strlen(EditorOptionPrefix));
    } else if (!ApplyOption(options, token)) {
      return InvalidOptionMessage(options, token, source,
                                  source == TSource::UserIniFile ? userFilePath : optionsFilePath);
    }
  }
  return std::nullopt;
}

}  // namespace zerevuviv
