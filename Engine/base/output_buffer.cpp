/*
 * Builds saved data in memory as little-endian bytes and moves it to and from files as a 4-byte
 * length followed by the data. Writers append at the end through Grow, which calls Reserve when
 * the capacity is too small. A pointer into the data is good only until the next growth, because
 * Reserve moves the bytes to a new block.
 */
#include "base/output_buffer.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "platform/os/files.h"

namespace {

void StoreLittleEndian(uint8_t* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

OutputBuffer::OutputBuffer(std::string name)
    : data_(new uint8_t[kInitialCapacity]), capacity_(kInitialCapacity), name_(std::move(name)) {}

OutputBuffer::OutputBuffer(FILE* file, std::string name) : OutputBuffer(std::move(name)) {
  uint8_t countBytes[4];
  if (std::fread(countBytes, 1, 4, file) != 4) FatalError("OutputBuffer constructor byte count", name_);
  // The top byte is widened to unsigned before the shift; as an int, a byte of 0x80 or more would
  // be shifted into the sign bit.
  uint32_t count = countBytes[0] | countBytes[1] << 8 | countBytes[2] << 16 | uint32_t(countBytes[3]) << 24;
  // Never allocate more than the file can still hold.
  const int64_t left = platform::BytesLeftInFile(file);
  // A negative answer skips this test and leaves it to the fread below to notice a short file.
  if (left >= 0 && count > left) FatalError("OutputBuffer constructor buffer", name_);
  if (count > capacity_) Reserve(count);
  if (std::fread(data_.get(), 1, count, file) != count) FatalError("OutputBuffer constructor buffer", name_);
  length_ = count;
}

void OutputBuffer::Reserve(uint32_t size) {
  if (size <= capacity_) return;
  // Doubling in 64 bits keeps the loop from wrapping to 0 and running forever when size is above
  // 2^31.
  uint64_t grown = capacity_;
  while (grown < size) grown *= 2;
  // Capacities are 64 doubled some number of times, so 2^31 is the largest that fits; a request
  // one byte larger ends here.
  if (grown > UINT32_MAX) FatalError("OutputBuffer::Reserve", "Saved data grew too large: " + name_);
  std::unique_ptr<uint8_t[]> bigger(new uint8_t[grown]);
  std::memcpy(bigger.get(), data_.get(), capacity_);
  data_ = std::move(bigger);
  capacity_ = static_cast<uint32_t>(grown);
}

uint8_t* OutputBuffer::Grow(uint32_t count) {
  uint64_t needed = uint64_t(length_) + count;
  if (needed > UINT32_MAX) FatalError("OutputBuffer::Reserve", "Saved data grew too large: " + name_);
  if (capacity_ < needed) Reserve(static_cast<uint32_t>(needed));
  // Taken after Reserve, which may have replaced the block.
  uint8_t* at = data_.get() + length_;
  length_ += count;
  return at;
}

OutputBuffer& OutputBuffer::operator<<(int32_t value) { return *this << static_cast<uint32_t>(value); }

OutputBuffer& OutputBuffer::operator<<(uint32_t value) {
  StoreLittleEndian(Grow(4), value, 4);
  return *this;
}

OutputBuffer& OutputBuffer::operator<<(int16_t value) {
  StoreLittleEndian(Grow(2), static_cast<uint16_t>(value), 2);
  return *this;
}

OutputBuffer& OutputBuffer::operator<<(char value) {
  *Grow(1) = static_cast<uint8_t>(value);
  return *this;
}

OutputBuffer& OutputBuffer::operator<<(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  StoreLittleEndian(Grow(8), bits, 8);
  return *this;
}

OutputBuffer& OutputBuffer::operator<<(std::string_view text) {
  // The reader takes the count as signed, so a longer text would come back as a negative count and
  // be refused.
  if (text.size() > INT32_MAX) FatalError("OutputBuffer::operator<<", "String too long for saved data: " + name_);
  *this << static_cast<int32_t>(text.size());
  AppendBytes(text.data(), static_cast<uint32_t>(text.size()));
  return *this;
}

void OutputBuffer::AppendFixedString(std::string_view text, uint32_t n) {
  uint8_t* at = Grow(n);
  // A text of n bytes or more fills the field and leaves no NUL; Load copes because it stops at n.
  size_t used = std::min<size_t>(text.size(), n);
  std::memcpy(at, text.data(), used);
  std::memset(at + used, 0, n - used);
}

void OutputBuffer::AppendFixedKey(std::string_view key) {
  // Cutting at 63 guarantees a closing NUL. Keys that differ only from the 64th character on
  // therefore become the same field.
  AppendFixedString(key.substr(0, std::min<size_t>(key.size(), kKeyFieldSize - 1)), kKeyFieldSize);
}

void OutputBuffer::AppendBytes(const void* bytes, uint32_t count) {
  // The source must not lie inside this buffer, since Grow may free the old block before the copy.
  // A count of 0 skips memcpy, so a null pointer is fine then.
  if (count) std::memcpy(Grow(count), bytes, count);
}

bool OutputBuffer::WriteToFile(FILE* file) const {
  uint8_t count[4];
  StoreLittleEndian(count, length_, 4);
  // The data is tried only once the count is written; on false the file may hold part of the
  // record.
  return std::fwrite(count, 1, 4, file) == 4 && std::fwrite(data_.get(), 1, length_, file) == length_;
}

bool OutputBuffer::Equals(const OutputBuffer& other) const {
  return length_ == other.length_ && std::memcmp(data_.get(), other.data_.get(), length_) == 0;
}

bool WriteFixedKey(std::string_view key, FILE* file) {
  OutputBuffer field("key");
  field.AppendFixedKey(key);
  return std::fwrite(field.Data(), 1, field.Length(), file) == field.Length();
}
