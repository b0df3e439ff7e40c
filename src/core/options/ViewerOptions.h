// The one record of settings, filled at start-up from the options variable,
// the INI file beside the program and the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zerevuviv {

// A length with a unit; `unit` indexes LengthUnits.
struct TLength {
  double value = 1.0;
  std::int16_t unit = 5;  // cm
};

struct TLengthUnit {
  const char* name;       // two letters, matched without regard to case
  double inchesPerUnit;   // for px (index 0) the value counts pixels instead
};

constexpr int LengthUnitCount = 10;
extern const TLengthUnit LengthUnits[LengthUnitCount];
constexpr int UnitPx = 0;
constexpr int UnitCm = 5;

constexpr std::size_t MaxOptionText = 255;  // characters of a path or list option

struct TViewerOptions {
  std::int16_t Chinese = 1;              // 1 Chinese texts, 0 English
  std::string FontDir;                   // Chinese fonts and ccfonts.def
  std::string PkPathTemplate;            // "$d" stands for the dpi
  std::string PictureDirs;               // ":"-separated: where pictures may come from besides the document's directory
  std::optional<std::string> DviName;    // document to open, if named
  std::int32_t MagOverride = 0;          // DVI magnification * 1000; 0 = the document's
  std::string PageList;                  // page selection list, empty = all
  std::int16_t OddEven = 0;              // 0 all, 1 odd only, 2 even only
  std::int16_t UseSequenceNumbers = 0;   // nonzero: select by position in the file
  double ResX = 600, ResY = 600;         // dots per inch of the page layout
  double Gamma = 1.0;
  TLength BorderX{1.0, UnitCm}, BorderY{1.0, UnitCm};
  double Zoom = 0.2;                     // screen pixels per font pixel, never above 1
  std::string EditorTemplate;            // the editor command of the options file, "" when none
};

// The options file's line "--editor=TEMPLATE" (the rest of the line, blanks
// and all) names the editor that a Ctrl+click on the page opens.
constexpr const char* EditorOptionPrefix = "--editor=";

// Everything after the last "/", "\\" or ":" of a path: the file's name,
// or the whole path when it has no directory part.
std::string FileNameOf(const std::string& path);

// The directory part of the program path (up to and including its last "/",
// "\\" or ":"), empty when it has none.
std::string ProgramDirOf(const std::string& programPath);
// The program path with its last three characters replaced by "INI".
std::string OptionsFilePathOf(const std::string& programPath);
// The options variable: the file name without directory, its last four
// characters replaced by "OPTS", in upper case.
std::string OptionsVariableOf(const std::string& programPath);

// Where the file-open dialog starts for a document name: the text before its
// last "/", "\\" or ":", keeping that character when it is a ":" or stands
// first ("C:FILE" gives "C:", "/FILE" gives "/"), with every "\\" turned into
// "/". Empty when the name has no directory part.
std::string DocumentDirOf(const std::string& documentName);

}  // namespace zerevuviv
