// Writing DBA archives: a DVI file packed with the BMF pictures its BMF=
// specials name. Little-endian: "DBA\0", the DVI data's length, the member
// count, two unused bytes, one 24-byte directory entry per member (absolute
// position of its data, its length, its name zero-padded to 16 bytes), the
// DVI file byte for byte, then the members' data in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zerevuviv {

constexpr std::size_t DbaMaxMemberName = 12;  // an 8.3 name
constexpr std::size_t DbaHeaderBytes = 12;
constexpr std::size_t DbaEntryBytes = 24;

struct TDbaMember {
  std::string name;  // as the directory holds it: a file name without directories
  std::vector<std::uint8_t> data;
};

enum class TDbaNameCheck { Ok, Empty, TooLong, Duplicate };

// Whether members[index] may join the archive: a name of 1 to 12 characters
// that no earlier member has (compared without regard to case, as pictures
// are looked up).
TDbaNameCheck CheckDbaMemberName(const std::vector<TDbaMember>& members, std::size_t index);

// Where the DVI data begins in an archive of `members` members.
inline std::size_t DbaDviOffset(std::size_t members) { return DbaHeaderBytes + DbaEntryBytes * members; }

// The archive's bytes. Names are written as given (cut to 15 bytes so that
// the field keeps its terminating zero): check them first. The caller keeps
// the member count below 32768 and the whole below 4 GiB.
std::vector<std::uint8_t> DbaArchiveBytes(const std::vector<std::uint8_t>& dvi, const std::vector<TDbaMember>& members);

}  // namespace zerevuviv
