/*
 * Keeps the TrueType face chosen for each ziti in a small binary file and edits the table in
 * memory. Reading clears the table, then lays the defaults file and the user's file over it in
 * that order; writing composes the whole file in memory and replaces the old one in a single step.
 * UpdateAssignments joins the two under a lock, so a lasting edit belongs in its `change`
 * callback. DefineTrueTypeFace and RemoveTrueTypeFace touch only the table.
 */
#include "fonts/TrueTypeAssignments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include "options/UserFiles.h"
#include "platform/FileAccess.h"
#include "platform/FileReplacement.h"

namespace zerevuviv {

namespace {

static_assert(std::numeric_limits<double>::is_iec559, "mag is stored as an IEEE double");

const char Signature[] = "Velora TrueType Fonts";
constexpr std::size_t SignatureBytes = sizeof Signature - 1;  // stored without its zero
constexpr std::uint8_t Marker = 16;
// Negative, so it cannot be mistaken for a ziti number.
constexpr std::int16_t EndMark = -1;

constexpr std::uint8_t Gb2312CharSet = 134;    // the character set the glyphs are asked in
constexpr std::uint8_t TrueTypeOnlyPrecis = 7;  // the chooser lists TrueType faces only
constexpr std::int16_t ChooserHeight = 60;      // the size the chooser starts from

// Little-endian writing and reading of the fixed layout.
class TLayoutWriter {
 public:
  // Nothing here checks bounds: the caller provides room for all it writes.
  explicit TLayoutWriter(std::uint8_t* out) : out_(out) {}
  void Byte(std::uint8_t value) { *out_++ = value; }
  void Short(std::int16_t value) {
    // Going through the unsigned type makes the shift well defined for negative values: -1 is
    // stored as FF FF.
    Byte(std::uint8_t(std::uint16_t(value) & 0xFF));
    Byte(std::uint8_t(std::uint16_t(value) >> 8));
  }
  void Double(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) Byte(std::uint8_t(bits >> (8 * i)));
  }

 private:
  std::uint8_t* out_;
};

// Counterpart of TLayoutWriter, equally without bounds checks; values must be read in the order
// they were written.
class TLayoutReader {
 public:
  explicit TLayoutReader(const std::uint8_t* in) : in_(in) {}
  std::uint8_t Byte() { return *in_++; }
  std::int16_t Short() {
    // Read in a statement of its own, because the operands of | have no fixed order and both calls
    // move the pointer.
    const std::uint16_t low = Byte();
    return std::int16_t(std::uint16_t(low | Byte() << 8));
  }
  double Double() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t(Byte()) << (8 * i);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const std::uint8_t* in_;
};

bool ReadExactly(std::FILE* file, void* bytes, std::size_t count) {
  return std::fread(bytes, 1, count, file) == count;
}

bool WriteExactly(std::FILE* file, const void* bytes, std::size_t count) {
  return std::fwrite(bytes, 1, count, file) == count;
}

bool WriteShort(std::FILE* file, std::int16_t value) {
  std::uint8_t bytes[2];
  TLayoutWriter(bytes).Short(value);
  return WriteExactly(file, bytes, sizeof bytes);
}

// Reads the entries after the marker until the end mark, a number outside
// 0 .. 26 or the end of the file.
void ReadEntries(std::FILE* file, TTrueTypeAssignments& assignments) {
  for (;;) {
    std::uint8_t number[2];
    if (!ReadExactly(file, number, sizeof number)) return;
    const int z = TLayoutReader(number).Short();
    // The end mark leaves here as well, being below 0.
    if (z < 0 || z >= ZitiCount) return;
    std::uint8_t entry[AssignmentBytes];
    if (!ReadExactly(file, entry, sizeof entry)) {
      // Clearing also drops a face that the defaults file had given this ziti, so a truncated
      // entry does not fall back to it.
      assignments.TrueTypeFonts[std::size_t(z)].Clear();
      return;
    }
    // Replaces the whole entry, so the file read last wins and a repeated number keeps its last
    // entry.
    assignments.TrueTypeFonts[std::size_t(z)] = DecodeAssignment(entry);
  }
}

bool WriteContents(std::FILE* file, const TTrueTypeAssignments& assignments) {
  if (!WriteExactly(file, Signature, SignatureBytes) || !WriteExactly(file, &Marker, 1)) return false;
  for (int z = 0; z < ZitiCount; ++z) {
    // Unassigned zitis take no space; the number in front of each entry makes the gaps readable.
    if (!assignments.HasFace(z)) continue;
    const auto entry = EncodeAssignment(assignments.TrueTypeFonts[std::size_t(z)]);
    if (!WriteShort(file, std::int16_t(z)) || !WriteExactly(file, entry.data(), entry.size())) return false;
  }
  return WriteShort(file, EndMark);
}

}  // namespace

// Cuts by count without looking for a dot: "viewer.exe" becomes "viewer.FNT", but "viewer" becomes
// "vieFNT". Paths under three characters are extended instead.
std::string AssignmentFileName(const std::string& programPath) {
  if (programPath.size() < 3) return programPath + "FNT";
  return programPath.substr(0, programPath.size() - 3) + "FNT";
}

// Five shorts and eight single bytes take 18 bytes, the face name fills the record up to 50, and
// mag takes the last 8. DecodeAssignment must keep the same field order, or files already saved
// are misread.
std::array<std::uint8_t, AssignmentBytes> EncodeAssignment(const TTrueTypeAssignment& assignment) {
  std::array<std::uint8_t, AssignmentBytes> bytes{};
  const TLogFont& f = assignment.logFont;
  TLayoutWriter out(bytes.data());
  out.Short(f.lfHeight);
  out.Short(f.lfWidth);
  out.Short(f.lfEscapement);
  out.Short(f.lfOrientation);
  out.Short(f.lfWeight);
  for (std::uint8_t b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision,
                         f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily})
    out.Byte(b);
  for (char c : f.lfFaceName) out.Byte(std::uint8_t(c));
  out.Double(assignment.mag);
  return bytes;
}

TTrueTypeAssignment DecodeAssignment(const std::uint8_t* bytes) {
  TTrueTypeAssignment assignment;
  TLogFont& f = assignment.logFont;
  TLayoutReader in(bytes);
  f.lfHeight = in.Short();
  f.lfWidth = in.Short();
  f.lfEscapement = in.Short();
  f.lfOrientation = in.Short();
  f.lfWeight = in.Short();
  // Pointers, so that the loop stores into the record's fields rather than into copies.
  for (std::uint8_t* b : {&f.lfItalic, &f.lfUnderline, &f.lfStrikeOut, &f.lfCharSet, &f.lfOutPrecision,
                          &f.lfClipPrecision, &f.lfQuality, &f.lfPitchAndFamily})
    *b = in.Byte();
  for (char& c : f.lfFaceName) c = char(in.Byte());
  assignment.mag = in.Double();
  return assignment;
}

TTrueTypeAssignments UserAssignments(const std::string& programPath) {
  const std::string beside = AssignmentFileName(programPath);
  TTrueTypeAssignments assignments(SavePathFor(beside, UserAssignmentFilePath()));
  // A non-empty DefaultsFileName also tells the writing functions that FileName is the user's own
  // file, whose directory may have to be made.
  if (assignments.FileName != beside) assignments.DefaultsFileName = beside;
  return assignments;
}

namespace {

void ReadAssignmentFile(const std::string& fileName, TTrueTypeAssignments& assignments) {
  std::string actualPath;
  std::FILE* file = OpenForReading(fileName, &actualPath);
  // A file that cannot be opened is no error: the table keeps what it holds so far.
  if (file == nullptr) return;
  char signature[SignatureBytes];
  std::uint8_t marker = 0;
  const bool ours = ReadExactly(file, signature, SignatureBytes) &&
                    std::memcmp(signature, Signature, SignatureBytes) == 0 && ReadExactly(file, &marker, 1) &&
                    marker == Marker;
  if (ours) ReadEntries(file, assignments);
  std::fclose(file);
  // Not ours (another program's file of the same name, or damaged): it would
  // only be met again at every start.
  if (!ours) DeleteFile(actualPath);
}

}  // namespace

void ReadAssignments(TTrueTypeAssignments& assignments) {
  // Reading sets only the zitis a file lists, so without this the others would keep faces from an
  // earlier read.
  for (TTrueTypeAssignment& assignment : assignments.TrueTypeFonts) assignment.Clear();
  if (assignments.FileName.empty()) return;
  // The defaults come first so that the user's entries overwrite them.
  if (!assignments.DefaultsFileName.empty()) ReadAssignmentFile(assignments.DefaultsFileName, assignments);
  ReadAssignmentFile(assignments.FileName, assignments);
}

bool WriteAssignments(const TTrueTypeAssignments& assignments) {
  if (assignments.FileName.empty()) return false;
  const std::string existing = ResolveFileName(assignments.FileName);
  // An existing file is replaced under the name it was found by; only when there is none is
  // FileName itself used.
  const std::string path = existing.empty() ? assignments.FileName : existing;
  char* buffer = nullptr;
  std::size_t length = 0;
  std::FILE* contents = ::open_memstream(&buffer, &length);
  if (contents == nullptr) return false;
  const bool encoded = WriteContents(contents, assignments);
  // The buffer and length are only dependable once the stream is flushed or closed, so the copy
  // below must come after this.
  const bool closed = std::fclose(contents) == 0;
  const std::string bytes(buffer != nullptr ? buffer : "", buffer != nullptr ? length : 0);
  // The buffer of open_memstream belongs to the caller; its contents are already in `bytes`.
  std::free(buffer);
  // The user's own file may be the first in a directory not yet made.
  if (!assignments.DefaultsFileName.empty()) MakeUserDir(path.substr(0, path.rfind('/')));
  // Written beside it and renamed over it, so that a failed save keeps the
  // assignments saved before.
  return encoded && closed && ReplaceFileContents(path, bytes);
}

// The table is read anew before `change` runs, so edits made to it beforehand and not saved are
// lost. If one program sets ziti 3 and another ziti 5, the second one reads the first one's entry
// and writes both.
bool UpdateAssignments(TTrueTypeAssignments& assignments, const std::function<void(TTrueTypeAssignments&)>& change,
                       bool* locked) {
  if (locked) *locked = false;
  if (assignments.FileName.empty()) return false;
  const std::string existing = ResolveFileName(assignments.FileName);
  // The user's own file may be the first in a directory not yet made.
  if (!assignments.DefaultsFileName.empty())
    MakeUserDir(assignments.FileName.substr(0, assignments.FileName.rfind('/')));
  // Held until the function returns, covering the read, the change and the write. The name is
  // resolved as in WriteAssignments, so that the lock is on the file being replaced.
  const TFileUpdateLock lock(existing.empty() ? assignments.FileName : existing);
  if (!lock.Held()) {  // unprotected, it could undo another program's change
    if (locked) *locked = lock.Busy();
    return false;
  }
  ReadAssignments(assignments);
  change(assignments);
  return WriteAssignments(assignments);
}

TMessage AssignmentsSaveFailure(const std::string& fileName) {
  return FormatPair("写文件\"%s\"失败", "Cannot save the assignments to \"%s\"", fileName.c_str());
}

// An unassigned ziti gives the label alone. Ziti 3 with face "Song" and mag 1 gives " \ziti{C}:
// Song, mag=1.0000" in both languages.
TMessage ZitiLine(const TTrueTypeAssignments& assignments, int z) {
  TMessage line = z == 0 ? TMessage("标点符号库: ", "BiaoDian: ") : TMessage::Same(Format(" \\ziti{%c}: ", '@' + z));
  const TTrueTypeAssignment* assignment = assignments.Of(z);
  if (assignment != nullptr && assignment->HasFace()) {
    const std::string face = Format("%s, mag=%0.4lf", assignment->logFont.FaceName().c_str(), assignment->mag);
    line.chinese += face;
    line.english += face;
  }
  return line;
}

int ZitiOfLetter(char letter) {
  if (letter == '@') return 0;
  // '@' comes just before 'A' and '`' just before 'a', so "C" and "c" both give 3.
  if (letter >= 'A' && letter <= 'Z') return letter - '@';
  if (letter >= 'a' && letter <= 'z') return letter - '`';
  return -1;
}

bool ChosenLogFont(const std::string& faceName, int weight, bool italic, TLogFont& logFont) {
  // Filled in a local record, so that `logFont` is untouched when the name does not fit.
  TLogFont chosen;
  if (!chosen.SetFaceName(faceName)) return false;
  chosen.lfHeight = ChooserHeight;
  chosen.lfWeight = std::int16_t(weight);
  chosen.lfItalic = italic ? 1 : 0;
  chosen.lfCharSet = Gb2312CharSet;
  chosen.lfOutPrecision = TrueTypeOnlyPrecis;
  logFont = chosen;
  return true;
}

void DefineTrueTypeFace(TTrueTypeAssignments& assignments, int z, const TLogFont& chosen) {
  if (z < 0 || z >= ZitiCount) return;
  TTrueTypeAssignment& assignment = assignments.TrueTypeFonts[std::size_t(z)];
  assignment.logFont = chosen;
  // The -1 makes HasFace false, so choosing an empty name unassigns the ziti.
  assignment.mag = chosen.FaceName().empty() ? -1.0 : 1.0;
}

void RemoveTrueTypeFace(TTrueTypeAssignments& assignments, int z) {
  if (z < 0 || z >= ZitiCount) return;
  // Clear resets only the face name and mag; the other fields of the record keep their old values.
  assignments.TrueTypeFonts[std::size_t(z)].Clear();
}

}  // namespace zerevuviv
