#pragma once
// The fixed block at the start of every save file (204,972 bytes):
//
//   offset   size    content
//        0   8232    rich-saved-games header: magic "RGMH", version 1, size
//                    8232, thumbnail offset 0 (64-bit), thumbnail size
//                    (image bytes + 54), game identifier (16 bytes), then game
//                    name, save name, level name and comments as UTF-16LE
//                    fields of 1024 units each
//     8232     14    bitmap file header: "BM", file size 0, reserved 0, 0,
//                    pixel offset 54
//     8246      2    zero
//     8248     40    bitmap info header: 40, width, height, 1 plane, 24 bits,
//                    no compression, image bytes, 16 zero bytes
//     8288 196608    thumbnail area (see Thumbnail)
//   204896     64    game title, at most 63 characters, NUL-padded
//   204960      8    the program's file version: four signed 16-bit numbers
//   204968      4    1 for an autosave, else 0
//
// All integers little-endian; written and read field by field.

#include <array>
#include <cstdint>
#include <string>

#include "save/thumbnail.h"

class OutputBuffer;
class MemIterator;

struct SaveHeader {
  static constexpr uint32_t kRichHeaderSize = 8232;
  static constexpr uint32_t kRichMagic = 0x484D4752;  // "RGMH"
  static constexpr uint32_t kWideFieldUnits = 1024;
  static constexpr uint32_t kBitmapHeadersSize = 54;  // file header + info header
  static constexpr uint32_t kTitleOffset = 204896;
  static constexpr uint32_t kTitleFieldSize = 64;
  static constexpr size_t kMaxTitleLength = kTitleFieldSize - 1;
  static constexpr uint32_t kBlockSize = 204972;

  std::array<uint8_t, 16> gameId{};  // zero: no installed-games registry here
  std::u16string gameName, saveName, levelName, comments;  // at most kWideFieldUnits kept
  Thumbnail thumbnail;
  std::string title;  // code page 1252; at most kMaxTitleLength kept
  std::array<int16_t, 4> fileVersion{};
  uint32_t autosaveMarker = 0;

  bool IsAutosave() const { return autosaveMarker == 1; }

  // Appends exactly kBlockSize bytes.
  void Write(OutputBuffer& out) const;
  // Reads kBlockSize bytes; callers check Remaining() first. A thumbnail
  // size outside 0..256 is kept as found: readers check it before use.
  void Read(MemIterator& in);

  // The title as a save header holds it.
  static std::string StoredTitle(const std::string& title) { return title.substr(0, kMaxTitleLength); }
};
