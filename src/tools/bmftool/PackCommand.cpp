// bmftool pack: a DVI file and its BMF pictures into one DBA archive.
#include <limits>

#include "Commands.h"
#include "WholeFiles.h"
#include "writers/BmfEncoder.h"
#include "writers/DbaArchiveWriter.h"

namespace zerevuviv {

namespace {

// A DVI file starts with the preamble opcode and the format number, and is padded at the end with
// trailer bytes.
constexpr std::uint8_t DviPre = 247, DviId = 2, DviTrailer = 223;
constexpr std::size_t MinTrailer = 4;  // a DVI file ends with at least four 223 bytes
// 32767, so that the number of members fits a signed 16-bit integer.
constexpr std::size_t MaxMembers = std::size_t(std::numeric_limits<std::int16_t>::max());

// Looks for the archive mark first, so that a DBA file given by mistake gets a message of its own
// instead of the general one.
std::optional<TMessage> CheckDvi(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() >= 4 && bytes[0] == 'D' && bytes[1] == 'B' && bytes[2] == 'A' && bytes[3] == 0)
    return FormatPair("\"%s\" 已经是DBA文件", "\"%s\" is a DBA archive already", path.c_str());
  // At least 6 bytes: the four trailer bytes then cannot overlap the two at the start, and the
  // index below cannot go under zero.
  bool trailer = bytes.size() >= 2 + MinTrailer;
  for (std::size_t i = 1; trailer && i <= MinTrailer; ++i) trailer = bytes[bytes.size() - i] == DviTrailer;
  // The size test comes first because bytes[0] and bytes[1] exist only when it passes.
  if (bytes.size() < 2 || bytes[0] != DviPre || bytes[1] != DviId || !trailer)
    return FormatPair("\"%s\" 不是DVI文件", "\"%s\" is not a DVI file", path.c_str());
  return std::nullopt;
}

// Big-endian: 0x01 0x2C gives 300. The caller makes sure that at + 1 lies inside the bytes.
std::uint16_t Big16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

// The header must be readable with a positive size, and plain rows complete.
std::optional<TMessage> CheckPicture(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Four 0xFF bytes in front mark a compressed picture, whose header follows them; a plain picture
  // starts with the header itself.
  const bool compressed =
      bytes.size() >= BmfMarkerBytes && bytes[0] == 0xFF && bytes[1] == 0xFF && bytes[2] == 0xFF && bytes[3] == 0xFF;
  const std::size_t header = compressed ? BmfMarkerBytes : 0;
  bool usable = bytes.size() >= header + BmfHeaderBytes;
  if (usable) {
    // Taken as signed, so a stored 0x8000 or more turns negative and is refused below.
    const int width = std::int16_t(Big16(bytes, header + 8)), height = std::int16_t(Big16(bytes, header + 10));
    // Plain rows are padded to whole bytes: a picture 10 wide and 5 high needs 2 * 5 = 10 bytes
    // after the header. For a compressed picture only the header is checked, as the length of its
    // rows does not follow from its size.
    usable = width > 0 && height > 0 &&
             (compressed || bytes.size() >= BmfHeaderBytes + std::size_t(height) * std::size_t((width + 7) / 8));
  }
  if (!usable) return FormatPair("\"%s\" 不是BMF图像", "\"%s\" is not a BMF picture", path.c_str());
  return std::nullopt;
}

// "pics/a.BMF" gives "a.BMF"; a path that ends in "/" gives an empty name.
std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// To be called only with a failed check: Ok would fall into the default case and be reported as a
// repeated name.
TMessage NameProblem(TDbaNameCheck check, const std::string& path, const std::string& name) {
  switch (check) {
    case TDbaNameCheck::Empty:
      return FormatPair("\"%s\" 没有文件名", "\"%s\" has no file name", path.c_str());
    case TDbaNameCheck::TooLong:
      return FormatPair("成员名 \"%s\" (来自 \"%s\") 超过 %zu 个字符",
                        "Member name \"%s\" (of \"%s\") is longer than %zu characters", name.c_str(), path.c_str(),
                        DbaMaxMemberName);
    default:
      return FormatPair("成员名 \"%s\" (来自 \"%s\") 重复了 (不分大小写)",
                        "Member name \"%s\" (of \"%s\") is given twice (case does not count)", name.c_str(),
                        path.c_str());
  }
}

// Reads every picture into `members`; the first problem stops it.
std::optional<TMessage> CollectMembers(const std::vector<std::string>& paths, std::vector<TDbaMember>& members) {
  if (paths.size() > MaxMembers)
    return FormatPair("图像太多 (最多 %zu 个)", "Too many pictures (at most %zu)", MaxMembers);
  for (const std::string& path : paths) {
    // The member goes in before its check, which takes the list and the new index. The name is
    // judged before the file is read. After a problem the refused member stays in the list, so the
    // caller must not use it.
    members.push_back(TDbaMember{LastComponent(path), {}});
    const TDbaNameCheck check = CheckDbaMemberName(members, members.size() - 1);
    if (check != TDbaNameCheck::Ok) return NameProblem(check, path, members.back().name);
    if (!ReadFileWhole(path, members.back().data))
      return FormatPair("打不开BMF文件 \"%s\"", "Cannot read BMF file \"%s\"", path.c_str());
    if (std::optional<TMessage> problem = CheckPicture(path, members.back().data)) return problem;
  }
  return std::nullopt;
}

}  // namespace

int RunPackCommand(const TPackRequest& request, bool chinese) {
  std::vector<std::uint8_t> dvi;
  if (!ReadFileWhole(request.dvi, dvi)) {
    Complain(FormatPair("打不开DVI文件 \"%s\"", "Cannot read DVI file \"%s\"", request.dvi.c_str()), chinese);
    return ExitFailure;
  }
  std::optional<TMessage> problem = CheckDvi(request.dvi, dvi);
  std::vector<TDbaMember> members;
  if (!problem) problem = CollectMembers(request.pictures, members);
  // Added up in 64 bits so that the sum itself does not wrap at 4 GB. After an earlier problem the
  // sum may be incomplete, but then it is not looked at and the first message stands.
  std::uint64_t total = DbaDviOffset(members.size()) + dvi.size();
  for (const TDbaMember& member : members) total += member.data.size();
  if (!problem && total > std::numeric_limits<std::uint32_t>::max())
    problem = TMessage("DBA文件会超过 4 GB", "The DBA archive would exceed 4 GB");
  if (problem) {
    Complain(*problem, chinese);
    return ExitFailure;
  }
  std::string reason;
  // By now every input is in memory and checked, so the output path is first touched here.
  if (!WriteFileWhole(request.output, DbaArchiveBytes(dvi, members), reason)) {
    Complain(FormatPair("写不了 \"%s\": %s", "Cannot write \"%s\": %s", request.output.c_str(), reason.c_str()),
             chinese);
    return ExitFailure;
  }
  return 0;
}

}  // namespace zerevuviv
