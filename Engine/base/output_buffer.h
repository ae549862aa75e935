#pragma once
// A growable, named byte buffer that saved state is written into. Values are
// little-endian with no padding; the name only serves error messages.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class OutputBuffer {
 public:
  static constexpr uint32_t kInitialCapacity = 64;
  // The 64-byte key field: at most 63 characters, then NULs.
  static constexpr uint32_t kKeyFieldSize = 64;

  explicit OutputBuffer(std::string name);
  // Reads a buffer written by WriteToFile: a 32-bit byte count, then the
  // bytes. A missing count or fewer bytes than it names is a fatal error.
  OutputBuffer(FILE* file, std::string name);

  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  OutputBuffer(OutputBuffer&&) noexcept = default;
  OutputBuffer& operator=(OutputBuffer&&) noexcept = default;

  // Grows the capacity to at least `size`, doubling from the current one.
  void Reserve(uint32_t size);

  OutputBuffer& operator<<(int32_t value);
  OutputBuffer& operator<<(uint32_t value);
  OutputBuffer& operator<<(int16_t value);
  OutputBuffer& operator<<(char value);  // also flags: 0 or 1
  OutputBuffer& operator<<(bool flag) { return *this << static_cast<char>(flag ? 1 : 0); }
  OutputBuffer& operator<<(double value);
  // A signed 32-bit byte count, then the bytes, no terminator.
  OutputBuffer& operator<<(std::string_view text);
  OutputBuffer& operator<<(const std::string& text) { return *this << std::string_view(text); }
  OutputBuffer& operator<<(const char* text) = delete;  // say which form: string or fixed field

  // The first min(length, n) bytes of the text, then NULs up to n.
  void AppendFixedString(std::string_view text, uint32_t n);
  // The 64-byte key field.
  void AppendFixedKey(std::string_view key);
  // A raw block, for writers that lay out a record of their own.
  void AppendBytes(const void* bytes, uint32_t count);

  // The length as 4 bytes, then the data; true only when all was written.
  bool WriteToFile(FILE* file) const;
  // Same length and same bytes; names do not matter.
  bool Equals(const OutputBuffer& other) const;

  const uint8_t* Data() const { return data_.get(); }
  uint32_t Length() const { return length_; }
  uint32_t Capacity() const { return capacity_; }
  const std::string& Name() const { return name_; }

 private:
  uint8_t* Grow(uint32_t count);  // makes room and answers where to write

  std::unique_ptr<uint8_t[]> data_;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
  std::string name_;
};

// Writes the 64-byte key field straight to a file; true when all 64 bytes were written.
bool WriteFixedKey(std::string_view key, FILE* file);

// An object that writes part of its owner's state into the owner's buffer.
class Writable {
 public:
  virtual bool Write(OutputBuffer& out) = 0;

 protected:
  ~Writable() = default;
};
