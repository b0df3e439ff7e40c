// Buffered reading of DVI and PK files in 512-byte blocks, big-endian.
// Reading past the end of the file throws TEndOfData carrying the message
// the owner set, so that truncated files never yield made-up bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "messages/Message.h"
#include "platform/FileAccess.h"

namespace zerevuviv {

struct TEndOfData {
  TMessage message;
};

class TByteReader {
 public:
  static constexpr int BlockSize = 512;

  explicit TByteReader(TMessage endMessage = TMessage("文件意外结束", "Unexpected end of file"))
      : endMessage_(std::move(endMessage)) {}
  ~TByteReader() { Close(); }
  TByteReader(const TByteReader&) = delete;
  TByteReader& operator=(const TByteReader&) = delete;
  // Closes this reader and takes the other's file, position and message;
  // the other is left closed.
  TByteReader& operator=(TByteReader&& other) noexcept;

  // Opens through the case-insensitive lookup; false when it cannot be opened.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  // The path actually opened (it may differ from the given one in case).
  const std::string& OpenedPath() const { return openedPath_; }
  std::int64_t FileLength() const { return fileLength_; }
  // The open file's stamp now (a writer that rewrites it in place changes
  // it; one that renames a new file over its name does not). false when closed.
  bool ReadStamp(TFileStamp& stamp) const { return ReadOpenFileStamp(file_, stamp); }
  // Reads stop at `end` as at the file's end (a DBA archive's DVI data ends
  // before its members). Opening sets it to the file's length.
  void SetDataEnd(std::int64_t end);

  void Seek(std::int64_t position);
  std::int64_t Position() const { return blockStart_ + offset_; }

  std::uint8_t ReadByte() {
    if (offset_ < valid_) return buffer_[offset_++];
    return ReadByteSlow();
  }
  void Read(std::uint8_t* destination, std::size_t count);
  std::string ReadText(std::size_t count);
  // The command walkers' parameters: inside the block without a call.
  void Skip(std::uint32_t count) {
    if (std::int64_t(offset_) + count <= valid_)
      offset_ += int(count);
    else
      Seek(Position() + count);
  }
  std::uint32_t ReadUnsigned(int count) {  // 1..4 bytes
    if (offset_ + count > valid_) return ReadUnsignedSlow(count);
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | buffer_[offset_++];
    return value;
  }
  std::int32_t ReadSigned(int count) {  // 1..4 bytes, sign-extended
    std::uint32_t value = ReadUnsigned(count);
    if (count < 4 && (value & (1u << (8 * count - 1)))) value |= ~0u << (8 * count);
    return std::int32_t(value);
  }

  void SetEndMessage(TMessage message) { endMessage_ = std::move(message); }
  const TMessage& EndMessage() const { return endMessage_; }

 private:
  std::uint8_t ReadByteSlow();
  std::uint32_t ReadUnsignedSlow(int count);
  void LoadBlock(std::int64_t blockStart);
  [[noreturn]] void ThrowEnd() const;

  std::FILE* file_ = nullptr;
  std::string openedPath_;
  std::int64_t fileLength_ = 0;
  std::int64_t dataEnd_ = 0;     // no byte at or after it is read
  std::uint8_t buffer_[BlockSize];
  std::int64_t blockStart_ = 0;  // absolute position of buffer_[0]
  int offset_ = 0;               // next byte within the block; may be past valid_
  int valid_ = 0;                // bytes of the block before dataEnd_
  bool loaded_ = false;          // buffer_ holds the block at blockStart_
  TMessage endMessage_;
};

}  // namespace zerevuviv
