#include "dvi/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/Messenger.h"
#include "dvi/DviScale.h"
#include "dvi/PageInterpreter.h"
#include "options/NumberParsing.h"
#include "platform/FileAccess.h"
#include "platform/PrintableText.h"

namespace zerevuviv {

namespace {

constexpr std::int64_t DbaDirectory = 12;    // the first directory entry of a DBA archive
constexpr std::size_t DbaEntryBytes = 24;    // position, length, 16-byte name
constexpr std::size_t DbaNameBytes = 16;
constexpr std::size_t MaxMemberName = 12;    // an 8.3 name
constexpr double ResolutionUnit = 65536.0;   // resolutions are dots per inch x 65536

constexpr unsigned DeltaOffsetMore = 31;  // a delta command's offset continues in the next bytes

bool SameNameAnyCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  return true;
}

bool IsDbaDocument(const TDviFile& file) { return file.BaseOffset != 0; }

// The name a DBA member is looked up by: the last path component, cut to 12.
std::string MemberName(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  return last.substr(0, MaxMemberName);
}

std::uint32_t BigEndian(const std::uint8_t* p, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | p[i];
  return value;
}

std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// PackBits into a row: c < 128 copies c + 1 bytes, c >= 128 repeats the next
// byte 257 - c times. Output stops at the row's end; the rest stays zero.
void UnpackBits(const std::vector<std::uint8_t>& data, std::uint8_t* row, std::size_t rowBytes) {
  std::fill(row, row + rowBytes, std::uint8_t(0));
  std::size_t in = 0, out = 0;
  while (in < data.size() && out < rowBytes) {
    const unsigned control = data[in++];
    if (control < 128) {
      const std::size_t count = std::min({std::size_t(control) + 1, data.size() - in, rowBytes - out});
      std::copy_n(data.begin() + std::ptrdiff_t(in), count, row + out);
      in += control + 1;
      out += count;
    } else {
      if (in >= data.size()) break;
      const std::size_t count = std::min(std::size_t(257 - control), rowBytes - out);
      std::fill_n(row + out, count, data[in++]);
      out += count;
    }
  }
}

// A delta row in place (PCL compression mode 3): each command byte holds an
// offset (low five bits, 31 continuing in the following bytes until one below
// 255) of bytes to keep and, in its top three bits, one less than the number
// of bytes to replace with the bytes that follow.
void ApplyDelta(const std::vector<std::uint8_t>& data, std::uint8_t* row, std::size_t rowBytes) {
  std::size_t in = 0, at = 0;
  while (in < data.size()) {
    const unsigned command = data[in++];
    std::size_t offset = command & 31u;
    const std::size_t count = (command >> 5) + 1;
    if (offset == DeltaOffsetMore) {
      unsigned more = 255;
      while (more == 255 && in < data.size()) {
        more = data[in++];
        offset += more;
      }
    }
    at += offset;
    for (std::size_t k = 0; k < count && in < data.size(); ++k, ++at, ++in)
      if (at < rowBytes) row[at] = data[in];
  }
}

// The document's directory with its trailing "/", empty for the current one.
std::string DocumentDirectory(const TDviFile& file) {
  const std::size_t slash = file.FileName.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.FileName.substr(0, slash + 1);
}

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::string();
  std::string result(real);
  std::free(real);
  return result;
}

// The start of the archive member that `name` stands for (by its last
// component, without regard to case); MemberMissing when the archive has
// none, MemberUnreadable when its directory cannot be read.
constexpr std::int64_t MemberMissing = -1, MemberUnreadable = -2;
std::int64_t FindMember(const TDviFile& dvi, const std::string& name) {
  std::FILE* file = OpenForReading(dvi.FileName);
  if (file == nullptr) return MemberUnreadable;
  const std::string member = MemberName(name);
  std::int64_t start = MemberMissing;
  std::uint8_t entry[DbaEntryBytes];
  for (std::int16_t i = 0; i < dvi.EntryCount && start == MemberMissing; ++i) {
    const long position = long(DbaDirectory + std::int64_t(i) * std::int64_t(DbaEntryBytes));
    if (std::fseek(file, position, SEEK_SET) != 0 || std::fread(entry, 1, sizeof entry, file) != sizeof entry) {
      start = MemberUnreadable;
      break;
    }
    const char* entryName = reinterpret_cast<const char*>(entry + 8);
    if (SameNameAnyCase(member, std::string(entryName, strnlen(entryName, DbaNameBytes))))
      start = LittleEndian32(entry);
  }
  std::fclose(file);
  return start;
}


// The directories pictures may be read from, as real paths: the document's
// own (and everything below it) and those the user allowed with -F.
std::vector<std::string> PictureRoots(const TDviDocument& document) {
  std::vector<std::string> dirs{DocumentDirectory(document.File)};
  const std::string& allowed = document.options.PictureDirs;
  for (std::size_t start = 0; start <= allowed.size();) {
    const std::size_t end = std::min(allowed.find(':', start), allowed.size());
    if (end > start) dirs.push_back(allowed.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> roots;
  for (const std::string& dir : dirs) {
    const std::string real = RealPath(dir.empty() ? "." : dir);
    if (!real.empty()) roots.push_back(real);
  }
  return roots;
}

}  // namespace

TPictureAccess CheckPictureFile(const TDviDocument& document, const std::string& path) {
  const std::string existing = ResolveFileName(path);
  if (existing.empty()) return TPictureAccess::Missing;
  const std::string real = RealPath(existing);
  if (real.empty()) return TPictureAccess::Missing;
  for (const std::string& root : PictureRoots(document)) {
    if (real == root || real.compare(0, root.size() + 1, root + "/") == 0 || root == "/")
      return TPictureAccess::Allowed;
  }
  return TPictureAccess::Outside;
}

bool FindPictureFile(const TDviDocument& document, std::string& name) {
  if (IsDbaDocument(document.File) && FindMember(document.File, name) >= 0) return true;
  // A relative name is the document's directory's, never the current one's.
  const std::string completed = !name.empty() && name.front() == '/' ? name : DocumentDirectory(document.File) + name;
  if (completed.size() > MaxPictureName) return false;
  switch (CheckPictureFile(document, completed)) {
    case TPictureAccess::Allowed:
      name = completed;
      return true;
    case TPictureAccess::Outside:
      document.messenger.Warn(FormatPair("图片\"%s\"不在文档的目录中, 未读入", "picture \"%s\" lies outside the document's directory, not read",
                                         PrintableText(name).c_str()),
                              false);
      return false;
    case TPictureAccess::Missing:
      break;
  }
  return false;
}

void PlacePicture(TDviDocument& document, const std::string& special, std::int32_t h, std::int32_t v) {
  std::string name = special;
  if (!FindPictureFile(document, name)) return;
  TPictureFile picture;
  if (picture.OpenPicture(document, name) == TPictureOpening::Failed) return;
  const TPictureHeader& header = picture.Header();
  if (header.resolutionX == 0 || header.resolutionY == 0) return;  // no size in pixels
  const double mag = document.File.Mag * 0.001;
  const double sx = document.options.ResX / (header.resolutionX / ResolutionUnit) * mag;
  const double sy = document.options.ResY / (header.resolutionY / ResolutionUnit) * mag;
  const int width = RoundShort(header.width * sx), height = RoundShort(header.height * sy);
  const int x0 = RoundShort(header.xOffset * sx), y0 = RoundShort(header.yOffset * sy);

  TDisplayItem item;
  item.type = TItemType::Bitmap;
  item.x = std::int16_t(ScaleToPixels(h, TScaleMode::Round, document.File.FixedX) - x0);
  item.y = std::int16_t(ScaleToPixels(v, TScaleMode::Round, document.File.FixedY) - y0 - height + 1);
  item.width = std::int16_t(width);
  item.height = std::int16_t(height);
  item.base = std::int16_t(y0 + height - 1);
  item.ref = std::uint32_t(document.Page.PictureNames.size());
  AppendItem(document, item);
  document.Page.PictureNames.insert(document.Page.PictureNames.end(), name.begin(), name.end());
  document.Page.PictureNames.push_back('\0');
}

TPictureOpening TPictureFile::OpenPicture(const TDviDocument& document, const std::string& name) {
  if (IsOpen() && SameNameAnyCase(name, name_)) return Opening();
  ClosePicture();
  if (!OpenFile(document, name) || !ReadHeader()) {
    ClosePicture();
    return TPictureOpening::Failed;
  }
  name_ = name;
  rowBytes_ = (std::size_t(header_.width) + 7) / 8;
  lastMask_ = std::uint8_t(0xFF << (rowBytes_ * 8 - std::size_t(header_.width)));
  decodedRow_ = header_.height;
  row_.assign(rowBytes_, 0);
  return Opening();
}

// The member of the document's archive, or else the file of that name if it
// may be read.
bool TPictureFile::OpenFile(const TDviDocument& document, const std::string& name) {
  start_ = 0;
  if (IsDbaDocument(document.File)) {
    const std::int64_t member = FindMember(document.File, name);
    if (member == MemberUnreadable) return false;
    if (member != MemberMissing) {
      start_ = member;
      file_ = OpenForReading(document.File.FileName);
      return file_ != nullptr;
    }
  }
  if (CheckPictureFile(document, name) != TPictureAccess::Allowed) return false;
  file_ = OpenForReading(name);
  return file_ != nullptr;
}

bool TPictureFile::ReadHeader() {
  std::uint8_t bytes[BmfHeaderBytes];
  if (!ReadAt(start_, bytes, BmfMarkerBytes)) return false;
  compressed_ = std::all_of(bytes, bytes + BmfMarkerBytes, [](std::uint8_t b) { return b == 0xFF; });
  if (!ReadAt(start_ + (compressed_ ? std::int64_t(BmfMarkerBytes) : 0), bytes, BmfHeaderBytes)) return false;
  header_.resolutionX = BigEndian(bytes, 4);
  header_.resolutionY = BigEndian(bytes + 4, 4);
  header_.width = std::int16_t(BigEndian(bytes + 8, 2));
  header_.height = std::int16_t(BigEndian(bytes + 10, 2));
  header_.xOffset = std::int16_t(BigEndian(bytes + 12, 2));
  header_.yOffset = std::int16_t(BigEndian(bytes + 14, 2));
  return header_.width > 0 && header_.height > 0;
}

TRowReading TPictureFile::ReadPictureRow(int r, std::uint8_t* row) {
  if (!IsOpen() || r < 0 || r >= header_.height) return TRowReading::NoSuchRow;
  if (compressed_) {
    if (!DecodeUpTo(r)) return TRowReading::Unreadable;
    std::copy(row_.begin(), row_.end(), row);
  } else if (!ReadAt(start_ + std::int64_t(BmfHeaderBytes) + std::int64_t(r) * std::int64_t(rowBytes_), row,
                     rowBytes_)) {
    return TRowReading::Unreadable;
  }
  row[rowBytes_ - 1] &= lastMask_;
  return TRowReading::Read;
}

// Brings row_ to row r, decoding forward from the row last decoded, or from
// the first row when r lies before it; false on a read error or a damaged
// record.
bool TPictureFile::DecodeUpTo(int r) {
  if (r == decodedRow_) return true;
  int row = decodedRow_;
  if (r < decodedRow_) {
    if (std::fseek(file_, long(start_ + std::int64_t(BmfMarkerBytes + BmfHeaderBytes)), SEEK_SET) != 0) return false;
    std::fill(row_.begin(), row_.end(), std::uint8_t(0));
    row = -1;
  }
  // Invariant: row_ holds row `row` and the file stands at the next record.
  for (; row < r; ++row) {
    if (!ApplyRecord()) {
      decodedRow_ = header_.height;
      return false;
    }
  }
  decodedRow_ = r;
  return true;
}

bool TPictureFile::ApplyRecord() {
  std::uint8_t word[2];
  if (std::fread(word, 1, 2, file_) != 2) return false;
  const TBmfRowMode mode = TBmfRowMode(word[1] >> 4);
  const std::size_t length = std::size_t(word[0] | (word[1] & 0x0F) << 8);
  record_.resize(length);
  if (length > 0 && std::fread(record_.data(), 1, length, file_) != length) return false;
  switch (mode) {
    case TBmfRowMode::Plain:
      // A record longer than a row keeps its first row's worth of bytes.
      std::fill(row_.begin(), row_.end(), std::uint8_t(0));
      std::copy_n(record_.begin(), std::min(length, rowBytes_), row_.begin());
      return true;
    case TBmfRowMode::PackBits:
      UnpackBits(record_, row_.data(), rowBytes_);
      return true;
    case TBmfRowMode::Delta:
      ApplyDelta(record_, row_.data(), rowBytes_);
      return true;
    default:
      return false;  // the file is damaged
  }
}

bool TPictureFile::ReadAt(std::int64_t position, std::uint8_t* bytes, std::size_t count) {
  if (file_ == nullptr || position < 0 || std::fseek(file_, long(position), SEEK_SET) != 0) return false;
  return std::fread(bytes, 1, count, file_) == count;
}

void TPictureFile::ClosePicture() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  name_.clear();
}

}  // namespace zerevuviv
