#pragma once
// A named read cursor over saved bytes. A read past the end is always a fatal
// error that names the data that was short; counts read from the data are
// checked against what remains before anything is allocated.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

class OutputBuffer;
struct lua_State;

class MemIterator {
 public:
  // What a checking cursor throws where a reading one ends the game.
  class ShortData : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // The bytes are not owned and must outlive the cursor.
  MemIterator(const void* data, uint32_t size, std::string name);
  MemIterator(const OutputBuffer& buffer, std::string name);

  MemIterator& operator>>(int32_t& value);
  MemIterator& operator>>(uint32_t& value);
  MemIterator& operator>>(int16_t& value);
  MemIterator& operator>>(char& value);
  MemIterator& operator>>(bool& flag);  // any byte but 0 is true
  MemIterator& operator>>(double& value);
  // A signed 32-bit count, then a field of that many bytes (see Load).
  MemIterator& operator>>(std::string& text);

  int32_t ReadInt();
  std::string ReadString();

  // A field of n bytes: the characters up to the first NUL or n; the position
  // always advances by n.
  void Load(std::string& text, uint32_t n);
  // The 64-byte key field.
  std::string ReadFixedKey();
  // A raw block of exactly `count` bytes.
  void ReadBytes(void* out, uint32_t count);
  // Moves the position by `count` bytes; past the end is fatal.
  void Seek(uint32_t count);

  // A checking cursor reads the same data to find out whether it is whole:
  // short data throws ShortData (with the message) instead of the fatal error.
  void SetChecking(bool checking) { checking_ = checking; }
  // Short data: ShortData when checking, the fatal error otherwise.
  [[noreturn]] void FailShort(const char* module, const std::string& message) const;

  const uint8_t* Data() const { return data_; }
  uint32_t Size() const { return size_; }
  uint32_t Position() const { return position_; }
  uint32_t Remaining() const { return size_ - position_; }
  bool AtEnd() const { return position_ == size_; }
  const std::string& Name() const { return name_; }

 private:
  void ReadRaw(void* out, uint32_t count);  // typed reads
  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_ = 0;
  std::string name_;
  bool checking_ = false;
};

// The record count at the start of a table chunk. A negative count, or one
// whose records (each at least minRecordBytes) cannot fit in what remains, is
// short data: the iterator's fatal error, before anything is read or made.
int32_t ReadRecordCount(MemIterator& in, uint32_t minRecordBytes);

// A lua_Reader over a cursor at position 0: hands out the whole block once,
// then reports the end. Used to run a script kept in saved data.
const char* MemIteratorLuaReader(lua_State* state, void* iterator, size_t* size);

// An object that reads part of its owner's state back from the owner's data.
class Readable {
 public:
  virtual bool Read(MemIterator& in) = 0;

 protected:
  ~Readable() = default;
};
