/*
 * Checks the table that gives each ziti a TrueType face and a magnification, and the binary file
 * it is kept in. FntBytes builds such files independently, so reading is tested by feeding its
 * bytes to ReadAssignments, and writing by comparing the bytes WriteAssignments leaves on disk
 * with it. Assigned fills table entries directly where no file is needed. Each test has its own
 * table and, where files matter, its own directory, so the tests can run in any order. The two
 * that change the file size limit or the directory's permissions put them back before they compare
 * results.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "fonts/TrueTypeAssignments.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Its 21 characters stand at the start of the file without a length or a terminating zero; the
// marker byte follows at once.
const std::string SignatureText = "Velora TrueType Fonts";

// An assignment file built byte by byte, independently of the code under test.
class FntBytes {
 public:
  // Takes another text so that a test can build a file with a foreign signature. Like the other
  // appending methods it returns the object, so a whole file can be written as one chain.
  FntBytes& Signature(const std::string& text = SignatureText) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  FntBytes& Byte(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  // Low byte first. The value is made unsigned before the shift, so a negative number gives its
  // two's complement bytes: -1 becomes FF FF.
  FntBytes& Short(std::int16_t value) {
    Byte(std::uint8_t(std::uint16_t(value) & 0xFF));
    return Byte(std::uint8_t(std::uint16_t(value) >> 8));
  }
  // An entry for ziti z: the logical font record, then mag.
  FntBytes& Entry(std::int16_t z, const std::string& face, double mag, std::int16_t weight = 400,
                  std::uint8_t italic = 0) {
    // An entry takes 60 bytes: 2 for the ziti, 10 for five numbers, 8 single bytes, 32 for the
    // face and 8 for mag. The damaged-file test counts its cutting points from this size.
    Short(z);
    // The height is 60 and the weight comes last; the three numbers between them are zero.
    for (std::int16_t v : {std::int16_t(60), std::int16_t(0), std::int16_t(0), std::int16_t(0), weight}) Short(v);
    // The 134 and the 7 are what the reading test expects back as lfCharSet and lfOutPrecision.
    for (std::uint8_t v : {italic, std::uint8_t(0), std::uint8_t(0), std::uint8_t(134), std::uint8_t(7),
                           std::uint8_t(0), std::uint8_t(0), std::uint8_t(0)})
      Byte(v);
    // The face is padded with zeros to 32 bytes. A name of exactly 32 characters therefore has no
    // zero behind it, which the overrun test at the end relies on.
    for (std::size_t i = 0; i < 32; ++i) Byte(i < face.size() ? std::uint8_t(face[i]) : 0);
    // The bits of the double are copied into an integer and written out from the lowest byte, so
    // the order in the file does not depend on the machine's own byte order.
    std::uint64_t bits;
    std::memcpy(&bits, &mag, sizeof bits);
    for (int i = 0; i < 8; ++i) Byte(std::uint8_t(bits >> (8 * i)));
    return *this;
  }
  // The list ends with a ziti number of -1.
  FntBytes& End() { return Short(-1); }
  // Gives the first bytes of the file, to imitate one cut short. count must not be larger than
  // Size().
  Bytes Take(std::size_t count) const { return Bytes(bytes_.begin(), bytes_.begin() + long(count)); }
  const Bytes& Get() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
};

// A file that cannot be opened gives an empty result, the same as an empty file.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tries to open the file for reading, so a file that exists but may not be read counts as absent.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// ChosenLogFont fills only the font record, so mag is set separately. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value.
TTrueTypeAssignment Assigned(const std::string& face, double mag, std::int16_t weight = 400, bool italic = false) {
  TTrueTypeAssignment assignment;
  EXPECT_TRUE(ChosenLogFont(face, weight, italic, assignment.logFont));
  assignment.mag = mag;
  return assignment;
}

// The last three characters are replaced whatever they are, so the program's name has to end in an
// extension of three letters.
TEST(TrueTypeAssignmentsTest, FileNameReplacesTheLastThreeCharacters) {
  EXPECT_EQ(AssignmentFileName("/opt/zv/zerevuviv.EXE"), "/opt/zv/zerevuviv.FNT");
  EXPECT_EQ(AssignmentFileName("ZEREVUVIV.EXE"), "ZEREVUVIV.FNT");
}

TEST(TrueTypeAssignmentsTest, ReadsAndWritesTheFileByteForByte) {
  TempDir dir;
  FntBytes file;
  file.Signature().Byte(16).Entry(0, "AR PL UKai CN", 1.0).Entry(1, "AR PL UMing CN", 1.0, 700, 1)
      .Entry(26, "Noto Serif CJK SC", 1.25).End();
  const std::string path = dir.Write("zerevuviv.FNT", file.Get());

  TTrueTypeAssignments assignments(path);
  ReadAssignments(assignments);
  const TTrueTypeAssignment& a = assignments.TrueTypeFonts[1];
  EXPECT_EQ(a.logFont.FaceName(), "AR PL UMing CN");
  EXPECT_EQ(a.logFont.lfHeight, 60);
  EXPECT_EQ(a.logFont.lfWeight, 700);
  EXPECT_EQ(a.logFont.lfItalic, 1);
  EXPECT_EQ(a.logFont.lfCharSet, 134);
  EXPECT_EQ(a.logFont.lfOutPrecision, 7);
  EXPECT_EQ(a.mag, 1.0);
  EXPECT_EQ(assignments.TrueTypeFonts[26].mag, 1.25);
  for (int z = 0; z < ZitiCount; ++z) EXPECT_EQ(assignments.HasFace(z), z == 0 || z == 1 || z == 26) << z;

  // The file is removed first, so the bytes compared below can only come from the write.
  ASSERT_TRUE(std::remove(path.c_str()) == 0);
  ASSERT_TRUE(WriteAssignments(assignments));
  EXPECT_EQ(ReadFile(path), file.Get());
}

// The table is filled out of order, but the file lists the zitis in rising order, 2 before 26. An
// entry needs both a face and a mag above zero; 3 and 4 fail on the mag and 5 on the face.
TEST(TrueTypeAssignmentsTest, WritesOnlyZitisWithAFaceAndAPositiveMag) {
  TempDir dir;
  TTrueTypeAssignments assignments(dir.File("zerevuviv.FNT"));
  assignments.TrueTypeFonts[3] = Assigned("AR PL UMing CN", -1.0);  // a face without mag
  assignments.TrueTypeFonts[4] = Assigned("AR PL UMing CN", 0.0);
  assignments.TrueTypeFonts[5] = Assigned("", 1.0);                 // a mag without face
  assignments.TrueTypeFonts[26] = Assigned("AR PL UKai CN", 2.0);
  assignments.TrueTypeFonts[2] = Assigned("AR PL UMing CN", 0.5);
  ASSERT_TRUE(WriteAssignments(assignments));
  FntBytes expected;
  expected.Signature().Byte(16).Entry(2, "AR PL UMing CN", 0.5).Entry(26, "AR PL UKai CN", 2.0).End();
  EXPECT_EQ(ReadFile(assignments.FileName), expected.Get());
}

// A wrong or incomplete signature or marker gets the file deleted. Once these are right the file
// stays, and the entries that were complete before the damage are kept. A ziti that appears a
// second time loses its first entry as soon as its number is read, even if the rest is missing.
// Number 27 ends the list, so the valid entry for ziti 3 behind it is not read.
TEST(TrueTypeAssignmentsTest, DamagedFilesAreHandledAsTheyCome) {
  FntBytes good;
  good.Signature().Byte(16).Entry(1, "AR PL UMing CN", 1.0).Entry(26, "AR PL UKai CN", 1.0).End();
  // Offset of the second entry: 21 bytes of signature, 1 marker byte and one entry of 60 make 82.
  const std::size_t secondEntry = SignatureText.size() + 1 + 60;
  struct Case {
    const char* name;
    Bytes bytes;
    bool deleted;
    std::vector<int> assigned;
  };
  const std::vector<Case> cases = {
      {"foreign signature", FntBytes().Signature("Velora TrueType Fontz").Byte(16).Entry(1, "X", 1.0).End().Get(),
       true, {}},
      {"wrong marker", FntBytes().Signature().Byte(17).Entry(1, "X", 1.0).End().Get(), true, {}},
      {"empty file", Bytes(), true, {}},
      {"signature cut short", good.Take(10), true, {}},
      {"no entries", FntBytes().Signature().Byte(16).Get(), false, {}},
      {"entry cut short", good.Take(secondEntry + 2 + 30), false, {1}},
      {"only the ziti number", good.Take(secondEntry + 2), false, {1}},
      {"no end mark", good.Take(good.Size() - 2), false, {1, 26}},
      {"a ziti met again and cut short",
       FntBytes().Signature().Byte(16).Entry(1, "A", 1.0).Entry(2, "B", 1.0).Short(1).Byte(60).Get(), false, {2}},
      {"ziti out of range ends the list",
       FntBytes().Signature().Byte(16).Entry(2, "A", 1.0).Entry(27, "B", 1.0).Entry(3, "C", 1.0).End().Get(), false,
       {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Write("zerevuviv.FNT", c.bytes);
    TTrueTypeAssignments assignments(path);
    assignments.TrueTypeFonts[5] = Assigned("left over", 1.0);  // reading starts from nothing
    ReadAssignments(assignments);
    EXPECT_EQ(Exists(path), !c.deleted);
    std::vector<int> assigned;
    for (int z = 0; z < ZitiCount; ++z)
      if (assignments.HasFace(z)) assigned.push_back(z);
    EXPECT_EQ(assigned, c.assigned);
  }
}

TEST(TrueTypeAssignmentsTest, FileIsFoundAndDeletedWithoutRegardToCase) {
  TempDir dir;
  // Stored under a spelling that differs in case from the name the table is given, so the file has
  // to be found by a search that ignores case.
  const std::string actual = dir.Write("ZEREVUVIV.fnt", FntBytes().Signature("something else").Get());
  TTrueTypeAssignments assignments(dir.File("zerevuviv.FNT"));
  ReadAssignments(assignments);
  EXPECT_FALSE(Exists(actual));

  dir.Write("ZEREVUVIV.fnt", FntBytes().Signature().Byte(16).Entry(7, "AR PL UMing CN", 1.0).End().Get());
  ReadAssignments(assignments);
  EXPECT_TRUE(assignments.HasFace(7));
  RemoveTrueTypeFace(assignments, 7);
  ASSERT_TRUE(WriteAssignments(assignments));  // rewrites the file that exists
  EXPECT_EQ(ReadFile(actual), FntBytes().Signature().Byte(16).End().Get());
  // The save must go to the file that was found, not create a second one beside it under the
  // spelling asked for.
  EXPECT_FALSE(Exists(dir.File("zerevuviv.FNT")));
}

TEST(TrueTypeAssignmentsTest, AFailedSaveIsReportedAndKeepsThePreviousFile) {
  TempDir dir;
  // The directory named here does not exist, so the file cannot be created.
  TTrueTypeAssignments nowhere(dir.File("missing/zerevuviv.FNT"));
  nowhere.TrueTypeFonts[1] = Assigned("AR PL UMing CN", 1.0);
  EXPECT_FALSE(WriteAssignments(nowhere));
  EXPECT_FALSE(Exists(nowhere.FileName));
  // A table made without a file name has nowhere to be saved, and the save must report that.
  EXPECT_FALSE(WriteAssignments(TTrueTypeAssignments()));

  // A disk that fills up while the entries are written: files may grow to
  // 40 bytes only, less than the signature and two entries need.
  const Bytes previous = FntBytes().Signature().Byte(16).Entry(2, "AR PL UKai CN", 1.0).End().Get();
  TTrueTypeAssignments assignments(dir.Write("zerevuviv.FNT", previous));
  assignments.TrueTypeFonts[1] = Assigned("AR PL UMing CN", 1.0);
  assignments.TrueTypeFonts[3] = Assigned("AR PL UMing CN", 1.0);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Only the soft limit is lowered. Keeping the hard limit is what allows the old value to be set
  // again afterwards.
  const rlimit small{40, limit.rlim_max};
  // Passing the size limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns an error that the code under test can report.
  void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteAssignments(assignments);
  // Limit and handler are restored before the expectations, since a failing one may have to write
  // to a log file of its own.
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(written);
  // The old file, 84 bytes long, must be there unchanged, and no partly written .new file may
  // remain next to it.
  EXPECT_EQ(ReadFile(assignments.FileName), previous);
  EXPECT_FALSE(Exists(assignments.FileName + ".new"));
}

// Ziti 0 has a label of its own and the others show their letter. Ziti 26 has a face but a mag of
// -1, so it counts as unassigned and its line ends after the colon. The mag is shown with four
// decimals, so 1.5 appears as 1.5000.
TEST(TrueTypeAssignmentsTest, ZitiLinesShowTheLetterAndTheFace) {
  TTrueTypeAssignments assignments;
  assignments.TrueTypeFonts[1] = Assigned("AR PL UMing CN", 1.0);
  assignments.TrueTypeFonts[0] = Assigned("AR PL UKai CN", 1.5);
  assignments.TrueTypeFonts[26] = Assigned("AR PL UKai CN", -1.0);
  struct Case {
    int z;
    const char* chinese;
    const char* english;
  };
  const std::vector<Case> cases = {
      {1, " \\ziti{A}: AR PL UMing CN, mag=1.0000", " \\ziti{A}: AR PL UMing CN, mag=1.0000"},
      {0, "标点符号库: AR PL UKai CN, mag=1.5000", "BiaoDian: AR PL UKai CN, mag=1.5000"},
      {26, " \\ziti{Z}: ", " \\ziti{Z}: "},
      {2, " \\ziti{B}: ", " \\ziti{B}: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    const TMessage line = ZitiLine(assignments, c.z);
    EXPECT_EQ(line.chinese, c.chinese);
    EXPECT_EQ(line.english, c.english);
  }
}

TEST(TrueTypeAssignmentsTest, DefineAndRemoveEditTheTable) {
  TTrueTypeAssignments assignments;
  TLogFont chosen;
  ASSERT_TRUE(ChosenLogFont("AR PL UMing CN", 700, true, chosen));
  DefineTrueTypeFace(assignments, 3, chosen);
  EXPECT_TRUE(assignments.HasFace(3));
  // The chooser supplies no magnification, so a newly defined face starts at 1.
  EXPECT_EQ(assignments.TrueTypeFonts[3].mag, 1.0);
  EXPECT_EQ(assignments.TrueTypeFonts[3].logFont.lfWeight, 700);
  EXPECT_EQ(assignments.TrueTypeFonts[3].logFont.lfItalic, 1);

  // The chooser returned no face: the ziti is stored as unassigned.
  DefineTrueTypeFace(assignments, 3, TLogFont());
  EXPECT_FALSE(assignments.HasFace(3));
  // A mag of -1 marks an unassigned ziti, the state the table returns to when no face was chosen.
  EXPECT_EQ(assignments.TrueTypeFonts[3].mag, -1.0);

  DefineTrueTypeFace(assignments, 4, chosen);
  RemoveTrueTypeFace(assignments, 4);
  RemoveTrueTypeFace(assignments, 5);  // unassigned stays unassigned
  EXPECT_FALSE(assignments.HasFace(4));
  EXPECT_EQ(ZitiLine(assignments, 5).english, " \\ziti{E}: ");
  // The highest ziti is 26. A number beyond it must be ignored both when defining and when asking,
  // not used to index the table.
  DefineTrueTypeFace(assignments, 27, chosen);  // no such ziti
  EXPECT_FALSE(assignments.HasFace(27));

  // 31 bytes and the terminating zero fill the record; one more does not fit.
  EXPECT_TRUE(ChosenLogFont(std::string(31, 'x'), 400, false, chosen));
  EXPECT_FALSE(ChosenLogFont(std::string(32, 'x'), 400, false, chosen));
}

// In ASCII @ stands just before A, so it gives 0, and small letters count as their capitals. The
// characters on either side of the range, ? and [, give -1.
TEST(TrueTypeAssignmentsTest, ZitiLetters) {
  EXPECT_EQ(ZitiOfLetter('@'), 0);
  EXPECT_EQ(ZitiOfLetter('A'), 1);
  EXPECT_EQ(ZitiOfLetter('z'), 26);
  EXPECT_EQ(ZitiOfLetter('['), -1);
  EXPECT_EQ(ZitiOfLetter('?'), -1);
}

// ChosenLogFont refuses a name of 32 characters, but a file can contain one. With no zero at its
// end, FaceName has to stop at the size of the field and not run on into what follows.
TEST(TrueTypeAssignmentsTest, AFaceNameFillingTheWholeRecordIsReadWithoutOverrun) {
  FntBytes file;
  file.Signature().Byte(16).Entry(1, std::string(32, 'F'), 1.0).End();
  TempDir dir;
  TTrueTypeAssignments assignments(dir.Write("zerevuviv.FNT", file.Get()));
  ReadAssignments(assignments);
  EXPECT_EQ(assignments.TrueTypeFonts[1].logFont.FaceName(), std::string(32, 'F'));
  EXPECT_TRUE(assignments.HasFace(1));
}

// An update that cannot take the file's lock (a directory this user may
// write into but not read) changes nothing, in the file or in the table.
TEST(TrueTypeAssignmentsTest, AnUpdateThatCannotTakeTheLockIsRefused) {
  TempDir dir;
  const Bytes previous = FntBytes().Signature().Byte(16).Entry(2, "AR PL UKai CN", 1.0).End().Get();
  const std::string path = dir.Write("zerevuviv.FNT", previous);
  // The file itself may be read and written by everyone, so the refusal can only come from the
  // directory.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0333), 0);
  // Run as an ordinary user because permission bits do not hold back root. The result is 0 if the
  // update was refused and the table is untouched, 1 if it was reported as done, and 2 if it was
  // refused but left an entry in the table.
  const int result = test::RunAsOrdinaryUser([&path] {
    TTrueTypeAssignments assignments(path);
    const bool updated = UpdateAssignments(assignments, [](TTrueTypeAssignments& current) {
      current.TrueTypeFonts[1] = Assigned("AR PL UMing CN", 1.0);
    });
    return updated ? 1 : assignments.HasFace(1) || assignments.HasFace(2) ? 2 : 0;
  });
  // Readable again before the checks, so that nothing that has to list the directory later is held
  // up by the test's own settings.
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(result, 0);  // refused, the table untouched
  EXPECT_EQ(ReadFile(path), previous);
}

}  // namespace
}  // namespace zerevuviv
