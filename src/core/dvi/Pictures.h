// BMF pictures: one-bit bitmaps placed by BMF= specials, found beside the
// document or as members of its DBA archive, and read row by row while
// they are drawn.
//
// A BMF file (big-endian): an optional marker of four 0xFF bytes (present
// only when the rows are compressed), the horizontal and vertical resolution
// in dots per inch x 65536, width, height, x offset (pixels from the left
// edge to the reference point), y offset (rows from the reference row up to
// the bottom row), then the rows, top first, (width + 7) / 8 bytes each.
// Compressed, every row is a record: a little-endian word, mode in its top
// four bits and data length in its low twelve, then the data: mode 0 the
// row itself, mode 2 PackBits, mode 3 a delta from the previous row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dvi/DviDocument.h"

namespace zerevuviv {

constexpr std::size_t MaxPictureName = 255;  // characters of a completed picture path

constexpr std::size_t BmfMarkerBytes = 4;  // 0xFF x 4 before the header of a compressed picture
constexpr std::size_t BmfHeaderBytes = 16;

// The mode of a compressed row record, in the top four bits of its word.
enum class TBmfRowMode : std::uint8_t { Plain = 0, PackBits = 2, Delta = 3 };

struct TPictureHeader {
  std::uint32_t resolutionX = 0, resolutionY = 0;  // dots per inch x 65536
  std::int16_t width = 0;                          // pixels, > 0
  std::int16_t height = 0;                         // rows, > 0
  std::int16_t xOffset = 0;                        // pixels from the left edge to the reference point
  std::int16_t yOffset = 0;                        // rows from the reference row up to the bottom row
};

// Whether the file `path` may be drawn from: it exists (in any case) and its
// real path, symbolic links followed, lies in the document's directory or
// below it, or in one of the directories of options.PictureDirs.
enum class TPictureAccess { Allowed, Missing, Outside };
TPictureAccess CheckPictureFile(const TDviDocument& document, const std::string& path);

// Whether the picture `name` can be had: a member of the document's DBA
// archive (by its last component), or a file that CheckPictureFile allows,
// a relative name taken in the document's directory (and then completed to
// that path). A file elsewhere is refused with a notice, before a byte of it
// is read.
bool FindPictureFile(const TDviDocument& document, std::string& name);

// The picture of a BMF= special at the DVI position (h, v): a TItemType::Bitmap
// whose ref is the offset of the name's copy in PictureNames. A picture that
// cannot be found or read places nothing, silently.
void PlacePicture(TDviDocument& document, const std::string& name, std::int32_t h, std::int32_t v);

// What OpenPicture found: a picture with plain or with compressed rows, or
// none it can draw (not a member and no file that CheckPictureFile allows,
// or an unusable header).
enum class TPictureOpening : std::uint8_t { Failed, Plain, Compressed };

// What ReadPictureRow did: the row was read; no picture is open or it has no
// such row; a read error or a damaged row record.
enum class TRowReading : std::uint8_t { Read, NoSuchRow, Unreadable };

// One open picture and the row last decoded.
class TPictureFile {
 public:
  TPictureFile() = default;
  ~TPictureFile() { ClosePicture(); }
  TPictureFile(const TPictureFile&) = delete;
  TPictureFile& operator=(const TPictureFile&) = delete;

  // A picture already open under the same name (whatever the case) is not
  // read again.
  TPictureOpening OpenPicture(const TDviDocument& document, const std::string& name);
  // Row r into `row` (RowBytes() bytes), bits beyond the width cleared;
  // when Unreadable, `row` is unspecified.
  TRowReading ReadPictureRow(int r, std::uint8_t* row);
  void ClosePicture();

  bool IsOpen() const { return file_ != nullptr; }
  // What the open picture's rows are; Failed when none is open.
  TPictureOpening Opening() const {
    if (!IsOpen()) return TPictureOpening::Failed;
    return compressed_ ? TPictureOpening::Compressed : TPictureOpening::Plain;
  }
  const TPictureHeader& Header() const { return header_; }
  std::size_t RowBytes() const { return rowBytes_; }

 private:
  bool OpenFile(const TDviDocument& document, const std::string& name);
  bool ReadHeader();
  bool DecodeUpTo(int r);
  bool ApplyRecord();
  bool ReadAt(std::int64_t position, std::uint8_t* bytes, std::size_t count);

  std::FILE* file_ = nullptr;
  std::string name_;           // as it was opened by
  std::int64_t start_ = 0;     // the picture's first byte: 0, or a DBA member's position
  bool compressed_ = false;
  TPictureHeader header_;
  std::size_t rowBytes_ = 0;
  std::uint8_t lastMask_ = 0xFF;  // for the last byte of a row
  int decodedRow_ = 0;            // the row in row_; height: none
  std::vector<std::uint8_t> row_;
  std::vector<std::uint8_t> record_;  // data of the record being applied
};

}  // namespace zerevuviv
