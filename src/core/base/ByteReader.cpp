/*
 * Reads a file through one block-sized buffer, for steady reading and for jumps. The position is
 * blockStart_ plus offset_, and valid_ tells how many bytes of the block may be read. Seek and the
 * slow read path bring in blocks through LoadBlock; reading at or past dataEnd_ throws TEndOfData
 * with endMessage_.
 */
#include "base/ByteReader.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

#include "platform/FileAccess.h"

namespace zerevuviv {

// The old file is closed first, so a failed Open leaves the reader closed.
bool TByteReader::Open(const std::string& path) {
  Close();
  std::string actual;
  file_ = OpenForReading(path, &actual);
  if (!file_) return false;
  struct stat info;
  // Opening a directory for reading can succeed, and only a regular file has a dependable st_size
  // for the limits below.
  if (::fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    return false;
  }
  openedPath_ = actual;
  fileLength_ = info.st_size;
  dataEnd_ = fileLength_;
  // The first read fetches the block at 0.
  blockStart_ = 0;
  offset_ = 0;
  valid_ = 0;
  loaded_ = false;
  return true;
}

void TByteReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  openedPath_.clear();
  fileLength_ = 0;
  dataEnd_ = 0;
  blockStart_ = 0;
  offset_ = 0;
  valid_ = 0;
  loaded_ = false;
}

TByteReader& TByteReader::operator=(TByteReader&& other) noexcept {
  if (this == &other) return *this;
  Close();
  file_ = other.file_;
  // Cleared before other.Close() runs, which would otherwise close the file now owned here.
  other.file_ = nullptr;
  openedPath_ = std::move(other.openedPath_);
  fileLength_ = other.fileLength_;
  dataEnd_ = other.dataEnd_;
  std::memcpy(buffer_, other.buffer_, sizeof buffer_);
  blockStart_ = other.blockStart_;
  offset_ = other.offset_;
  valid_ = other.valid_;
  loaded_ = other.loaded_;
  endMessage_ = std::move(other.endMessage_);
  other.Close();
  return *this;
}

void TByteReader::SetDataEnd(std::int64_t end) {
  // In a file of 1000 bytes, an end of 5000 becomes 1000 and an end of -1 becomes 0.
  dataEnd_ = std::max<std::int64_t>(0, std::min(end, fileLength_));
  // Invariant: the block holds no byte at or after dataEnd_.
  if (loaded_) valid_ = int(std::clamp<std::int64_t>(dataEnd_ - blockStart_, 0, valid_));
}

void TByteReader::ThrowEnd() const { throw TEndOfData{endMessage_}; }

void TByteReader::LoadBlock(std::int64_t blockStart) {
  if (!file_) ThrowEnd();
  blockStart_ = blockStart;
  valid_ = 0;
  // Set even when nothing can be read: a block past the end counts as loaded and empty, and the
  // exception waits for the first byte asked for.
  loaded_ = true;
  if (blockStart >= dataEnd_) return;
  if (std::fseek(file_, long(blockStart), SEEK_SET) != 0) return;
  const std::size_t wanted = std::size_t(std::min<std::int64_t>(BlockSize, dataEnd_ - blockStart));
  valid_ = int(std::fread(buffer_, 1, wanted, file_));
}

void TByteReader::Seek(std::int64_t position) {
  if (position < 0) ThrowEnd();
  // Rounds down to a block boundary: were BlockSize 1024, position 2500 would give block 2048 and
  // offset 452. A jump within the loaded block reads nothing.
  const std::int64_t blockStart = position / BlockSize * BlockSize;
  if (!loaded_ || blockStart != blockStart_) LoadBlock(blockStart);
  offset_ = int(position - blockStart_);
}

std::uint8_t TByteReader::ReadByteSlow() {
  if (!loaded_) {
    LoadBlock(blockStart_ + offset_ / BlockSize * BlockSize);
    offset_ %= BlockSize;
  } else if (offset_ >= BlockSize) {
    LoadBlock(blockStart_ + BlockSize);
    offset_ = 0;
  }
  // Reached also in a short last block, where no next block is tried.
  if (offset_ >= valid_) ThrowEnd();
  return buffer_[offset_++];
}

void TByteReader::Read(std::uint8_t* destination, std::size_t count) {
  while (count > 0) {
    // One byte through the slow path loads the next block; the rest of it is then copied in one
    // piece.
    if (offset_ >= valid_) {
      *destination++ = ReadByteSlow();
      --count;
      continue;
    }
    const std::size_t chunk = std::min<std::size_t>(count, std::size_t(valid_ - offset_));
    std::memcpy(destination, buffer_ + offset_, chunk);
    offset_ += int(chunk);
    destination += chunk;
    count -= chunk;
  }
}

std::string TByteReader::ReadText(std::size_t count) {
  std::string text(count, '\0');
  Read(reinterpret_cast<std::uint8_t*>(&text[0]), count);
  return text;
}

std::uint32_t TByteReader::ReadUnsignedSlow(int count) {
  std::uint32_t value = 0;
  // The first byte is the highest: 1 then 2 gives 258. Four bytes fill the result.
  for (int i = 0; i < count; ++i) value = value << 8 | ReadByte();
  return value;
}

}  // namespace zerevuviv
