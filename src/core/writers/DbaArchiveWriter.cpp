/*
 * Lays out an archive in one pass over the sizes and a second over the data. Directory positions
 * are computed before any data is written, so both loops over the members must keep the same
 * order.
 */
#include "writers/DbaArchiveWriter.h"

#include <strings.h>

namespace zerevuviv {

namespace {

constexpr std::size_t NameFieldBytes = 16;

void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

}  // namespace

TDbaNameCheck CheckDbaMemberName(const std::vector<TDbaMember>& members, std::size_t index) {
  const std::string& name = members[index].name;
  if (name.empty()) return TDbaNameCheck::Empty;
  if (name.size() > DbaMaxMemberName) return TDbaNameCheck::TooLong;
  // Only earlier members are compared, so the first of two equal names passes and the later one is
  // the duplicate.
  for (std::size_t i = 0; i < index; ++i)
    if (strcasecmp(members[i].name.c_str(), name.c_str()) == 0) return TDbaNameCheck::Duplicate;
  return TDbaNameCheck::Ok;
}

std::vector<std::uint8_t> DbaArchiveBytes(const std::vector<std::uint8_t>& dvi,
                                          const std::vector<TDbaMember>& members) {
  std::vector<std::uint8_t> out = {'D', 'B', 'A', 0};
  PutLittle(out, std::uint32_t(dvi.size()), 4);
  PutLittle(out, std::uint32_t(members.size()), 2);
  PutLittle(out, 0, 2);
  // Member data follows the DVI data, in the order of the directory.
  std::uint32_t position = std::uint32_t(DbaDviOffset(members.size()) + dvi.size());
  for (const TDbaMember& member : members) {
    // With two members and 100 bytes of DVI data, the first position is 12 + 48 + 100 = 160; if
    // that member holds 50 bytes, the second starts at 210.
    PutLittle(out, position, 4);
    PutLittle(out, std::uint32_t(member.data.size()), 4);
    std::string field = member.name.substr(0, NameFieldBytes - 1);
    field.resize(NameFieldBytes, '\0');
    out.insert(out.end(), field.begin(), field.end());
    position += std::uint32_t(member.data.size());
  }
  out.insert(out.end(), dvi.begin(), dvi.end());
  for (const TDbaMember& member : members) out.insert(out.end(), member.data.begin(), member.data.end());
  return out;
}

}  // namespace zerevuviv
