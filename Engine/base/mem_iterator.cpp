/*
 * Decodes little-endian saved bytes through a cursor over memory it does not own. Fixed-size
 * values go through ReadRaw, while strings read a count and then a field through Load. Sizes are
 * compared with Remaining() before the data is touched, and a shortfall goes to FailShort, which
 * throws or ends the game depending on the checking flag.
 */
#include "base/mem_iterator.h"

#include <cstring>

#include "base/errors.h"
#include "base/output_buffer.h"

namespace {

uint64_t LoadLittleEndian(const uint8_t* in, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t(in[i]) << (8 * i);
  return value;
}

}  // namespace

MemIterator::MemIterator(const void* data, uint32_t size, std::string name)
    : data_(static_cast<const uint8_t*>(data)), size_(size), name_(std::move(name)) {}

MemIterator::MemIterator(const OutputBuffer& buffer, std::string name)
    : MemIterator(buffer.Data(), buffer.Length(), std::move(name)) {}

void MemIterator::ReadRaw(void* out, uint32_t count) {
  // Compares with what remains instead of adding to the position, since the sum could wrap:
  // position 4 plus 0xFFFFFFFF is 3 in 32 bits.
  if (count > Remaining()) FailShort("MemIterator::operator>>", "Incorrect AR size: " + name_);
  std::memcpy(out, data_ + position_, count);
  position_ += count;
}

MemIterator& MemIterator::operator>>(int32_t& value) {
  uint32_t raw;
  *this >> raw;
  value = static_cast<int32_t>(raw);
  return *this;
}

MemIterator& MemIterator::operator>>(uint32_t& value) {
  uint8_t bytes[4];
  ReadRaw(bytes, 4);
  value = static_cast<uint32_t>(LoadLittleEndian(bytes, 4));
  return *this;
}

MemIterator& MemIterator::operator>>(int16_t& value) {
  uint8_t bytes[2];
  ReadRaw(bytes, 2);
  value = static_cast<int16_t>(LoadLittleEndian(bytes, 2));
  return *this;
}

MemIterator& MemIterator::operator>>(char& value) {
  ReadRaw(&value, 1);
  return *this;
}

MemIterator& MemIterator::operator>>(bool& flag) {
  char byte;
  *this >> byte;
  // The byte is tested, not copied into the bool, because a bool holding a value such as 2 is
  // undefined behaviour.
  flag = byte != 0;
  return *this;
}

MemIterator& MemIterator::operator>>(double& value) {
  uint8_t bytes[8];
  ReadRaw(bytes, 8);
  uint64_t bits = LoadLittleEndian(bytes, 8);
  // Copies the bit pattern, so -0.0 and NaN come back as they were saved.
  std::memcpy(&value, &bits, 8);
  return *this;
}

MemIterator& MemIterator::operator>>(std::string& text) {
  // This consumes the four count bytes, so a bad count leaves the cursor just after them.
  int32_t count = ReadInt();
  // A negative count or one beyond the data is short data, never an over-read.
  if (count < 0 || static_cast<uint32_t>(count) > Remaining())
    FailShort("MemIterator::operator>>", "Incorrect AR size: " + name_);
  Load(text, static_cast<uint32_t>(count));
  return *this;
}

void MemIterator::FailShort(const char* module, const std::string& message) const {
  if (checking_) throw ShortData(message);
  FatalError(module, message);
}

int32_t MemIterator::ReadInt() {
  int32_t value;
  *this >> value;
  return value;
}

std::string MemIterator::ReadString() {
  std::string text;
  *this >> text;
  return text;
}

void MemIterator::Load(std::string& text, uint32_t n) {
  if (n > Remaining()) FailShort("MemIterator::Load", "Unexpected data in AR " + name_);
  // An empty field returns before any pointer is formed from the data.
  if (n == 0) {
    text.clear();
    return;
  }
  const char* field = reinterpret_cast<const char*>(data_ + position_);
  // The text may end early but the cursor still passes the whole field: "ab", NUL, "cd" with n = 5
  // gives "ab" and moves on by 5.
  text.assign(field, ::strnlen(field, n));
  position_ += n;
}

std::string MemIterator::ReadFixedKey() {
  std::string key;
  Load(key, OutputBuffer::kKeyFieldSize);
  return key;
}

void MemIterator::ReadBytes(void* out, uint32_t count) { ReadRaw(out, count); }

void MemIterator::Seek(uint32_t count) {
  if (count > Remaining()) FailShort("MemIterator::Seek", "Unexpected data in AR " + name_);
  position_ += count;
}

const char* MemIteratorLuaReader(lua_State*, void* iterator, size_t* size) {
  auto* cursor = static_cast<MemIterator*>(iterator);
  // Also the way the second call ends: the first one moved the cursor to the end, and a null block
  // with size 0 tells Lua that the chunk is complete.
  if (cursor->AtEnd()) {
    *size = 0;
    return nullptr;
  }
  // The block goes out whole; a cursor that is part-way through cannot serve.
  const uint8_t* block = cursor->Data() + cursor->Position();
  uint32_t length = cursor->Size();
  if (cursor->Position() != 0) cursor->FailShort("MemIterator::Seek", "Unexpected data in AR " + cursor->Name());
  cursor->Seek(length);
  *size = length;
  return reinterpret_cast<const char*>(block);
}

int32_t ReadRecordCount(MemIterator& in, uint32_t minRecordBytes) {
  // The product below is taken in 64 bits: 0x40000000 records of 8 bytes would wrap to 0 in 32
  // bits and pass the check.
  const int32_t count = in.ReadInt();
  if (count < 0 || uint64_t(count) * minRecordBytes > in.Remaining())
    in.FailShort("MemIterator::operator>>", "Incorrect AR size: " + in.Name());
  return count;
}
