// Which TrueType face draws each ziti, and the file beside the program that
// keeps these assignments between runs.
//
// The file: the signature "Velora TrueType Fonts" (no terminating zero), the
// byte 16, then per assigned ziti its number z (16 bits) and 58 bytes (the
// 50-byte logical font record in its 16-bit layout, then mag as an IEEE
// double), and the end mark -1 (16 bits). All numbers are little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "bitmaps/GlyphTables.h"
#include "messages/Message.h"
#include "platform/GlyphRasterizer.h"

namespace zerevuviv {

constexpr std::size_t LogFontBytes = 50;
constexpr std::size_t AssignmentBytes = LogFontBytes + 8;

struct TTrueTypeAssignment {
  TLogFont logFont;
  double mag = -1.0;  // size of the face relative to the nominal cell; -1: no face

  // A face name and a positive mag.
  bool HasFace() const { return !logFont.FaceName().empty() && mag > 0; }
  void Clear() {
    logFont.lfFaceName.fill('\0');
    mag = -1.0;
  }
};

// The assignments of all 27 zitis ("@" and "A" to "Z"), program-wide: read
// when the program starts, referenced by every document it opens.
class TTrueTypeAssignments {
 public:
  explicit TTrueTypeAssignments(std::string fileName = std::string()) : FileName(std::move(fileName)) {}

  std::string FileName;  // the assignment file; empty: nothing is read or written
  // The system-wide assignments read before FileName when that is the
  // user's own file; empty: none.
  std::string DefaultsFileName;
  std::array<TTrueTypeAssignment, ZitiCount> TrueTypeFonts;

  // The assignment of a ziti, none outside 0 .. 26.
  const TTrueTypeAssignment* Of(int ziti) const {
    return ziti >= 0 && ziti < ZitiCount ? &TrueTypeFonts[std::size_t(ziti)] : nullptr;
  }
  bool HasFace(int ziti) const { return Of(ziti) != nullptr && Of(ziti)->HasFace(); }
};

// The program path with its last three characters replaced by "FNT".
std::string AssignmentFileName(const std::string& programPath);
// The assignments of the user running the program: the file beside the
// program when the user may write it and has no file of their own, else the
// user's own file over the defaults beside the program.
TTrueTypeAssignments UserAssignments(const std::string& programPath);

// Empties every assignment, then fills them from the defaults file and the
// file (an entry of the file replaces the default's). A file that is
// not an assignment file (signature or marker differ) is deleted; an entry
// that ends early leaves its ziti unassigned and ends the reading.
void ReadAssignments(TTrueTypeAssignments& assignments);
// Writes the file anew from the assigned zitis. false when it could not be
// written; the file saved before then stays as it was.
bool WriteAssignments(const TTrueTypeAssignments& assignments);
// A change made to the file as it is now: under the file's update lock the
// assignments are read again, changed and written, so that programs
// changing other zitis at the same time lose nothing. false when the file
// could not be locked (nothing is read or changed then; `locked` says whether
// another program held the lock) or written (the table holds the file's
// assignments with the change made).
bool UpdateAssignments(TTrueTypeAssignments& assignments, const std::function<void(TTrueTypeAssignments&)>& change,
                       bool* locked = nullptr);
// The message of a failed write: "Cannot save the assignments to \"name\"".
TMessage AssignmentsSaveFailure(const std::string& fileName);

// The 58 bytes of an entry, and back.
std::array<std::uint8_t, AssignmentBytes> EncodeAssignment(const TTrueTypeAssignment& assignment);
TTrueTypeAssignment DecodeAssignment(const std::uint8_t* bytes);

// The line of ziti z in the assignment list: " \ziti{A}: " or, for ziti 0,
// "标点符号库: " / "BiaoDian: ", followed by "face, mag=1.0000" when assigned.
TMessage ZitiLine(const TTrueTypeAssignments& assignments, int z);

// Editing, as the assignment dialog (and the command line) does it.
// The ziti of a letter "@", "A" .. "Z" (either case), -1 for any other.
int ZitiOfLetter(char letter);
// The logical font the font chooser gives for a face and style; nothing when
// the name does not fit the record (false).
bool ChosenLogFont(const std::string& faceName, int weight, bool italic, TLogFont& logFont);
// Assigns a chosen face (mag 1.0), or unassigns the ziti when the face name
// is empty.
void DefineTrueTypeFace(TTrueTypeAssignments& assignments, int z, const TLogFont& chosen);
void RemoveTrueTypeFace(TTrueTypeAssignments& assignments, int z);

}  // namespace zerevuviv
