#pragma once
// A settings file in the INI format of the Windows profile functions:
// "[section]" headers, "key=value" lines and ";" comments. Section and key
// names are matched without regard to ASCII case and the first of duplicates
// wins; values are trimmed and lose one pair of surrounding quotes.
//
// Writing edits the file's lines in place, so comments, unknown keys, order
// and line endings stay as the file had them.
//
// The lines are read once into an index of sections and keys, which writes
// keep up to date: a lookup costs one search however long the file is or
// however many keys it holds, and a write never reads the lines again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class ProfileFile {
 public:
  // Reads the file. False when it cannot be read; the object is then empty
  // but keeps the path, so that Save can still be asked (and fail or create).
  bool Load(const std::string& path);
  // Why the last Load failed when the file is there but may not be read
  // (longer than kMaxFileBytes, refused before a byte is read); else empty.
  const std::string& LoadError() const { return loadError_; }
  // Settings files are a few kilobytes; a sparse file may claim gigabytes.
  static constexpr uint32_t kMaxFileBytes = 256u << 20;
  // Replaces the contents with `text`, as if read from the current path.
  void SetText(std::string_view text);

  const std::string& Path() const { return path_; }
  std::string Text() const;

  // The key's value, or `fallback` when the section or key is missing.
  std::string GetString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // The value as an integer: optional sign, decimal digits or "0x" and hex
  // digits, wrapping modulo 2^32; text without digits is 0. A missing key or
  // an empty value gives `fallback`. The two differ only in how the 32 bits
  // are seen: "4294967295" is -1 as a signed value.
  uint32_t GetUnsigned(std::string_view section, std::string_view key, uint32_t fallback) const;
  int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) const;

  // Sets the key's value, adding the key (at the end of its section) or the
  // section (at the end of the file) when missing. False, and nothing
  // changed, when the names or the value cannot be written as one line.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Whether a write changed the text since it was read or set.
  bool Changed() const { return changed_; }

  // Writes the text over the file atomically. False when the file is
  // read-only or cannot be written; the old file is then untouched.
  bool Save() const;

  // How many lines were parsed to build the index so far: the work that
  // lookups and writes cost.
  size_t LinesParsed() const { return linesParsed_; }

 private:
  struct Line {
    std::string text;  // without its line ending
    std::string end;   // "\r\n", "\n" or "" for a last line without one
  };
  struct Found {
    size_t header = npos;  // the section's header line
    size_t end = 0;        // one past the section's last line
    size_t key = npos;     // the key's line
  };
  static constexpr size_t npos = static_cast<size_t>(-1);

  // The first section of each name (upper-cased) with the first line of
  // each of its keys; later sections of the same name are not read.
  struct Section {
    Found where;
    std::unordered_map<std::string, size_t> keys;
    size_t lastKey = npos;  // the section's last key line, where a new key follows
  };
  using Index = std::unordered_map<std::string, Section>;

  Found Find(std::string_view section, std::string_view key) const;
  const Index& Indexed() const;
  // Inserts a line and moves the index's line numbers past it.
  void InsertLine(size_t at, Line line);
  std::string LineEnding() const;

  std::string path_;
  std::string loadError_;
  std::vector<Line> lines_;
  mutable std::optional<Index> index_;  // empty until asked for
  mutable size_t linesParsed_ = 0;
  bool changed_ = false;
};

}  // namespace platform
