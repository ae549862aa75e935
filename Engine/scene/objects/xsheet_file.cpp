/*
 * Converts between the bytes of a movie sheet and an Xsheet. ParseXsheet checks sizes and counts
 * before it reads what depends on them, so the small readers need no bounds checks of their own,
 * and the first fault found ends the parse with its reason. WriteXsheet does the reverse without
 * checking the sheet, so it can also produce files that ParseXsheet refuses.
 */
#include "scene/objects/xsheet_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr size_t kFrameCountAt = 34;
constexpr size_t kLayerCountAt = 36;
// Name i starts at 38 + 33 * i, that is at 38, 71, 104 and 137.
constexpr size_t kNamesAt = 38;
constexpr size_t kRectsAt = 172;
constexpr size_t kRateAt = 236;

// Built byte by byte, so the result does not depend on the machine's byte order or on alignment.
// The cast to uint8_t keeps bytes from 0x80 up from extending their sign over the higher bits. The
// caller makes sure that four bytes exist at the offset.
uint32_t U32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}
int32_t I32(std::string_view bytes, size_t at) { return static_cast<int32_t>(U32(bytes, at)); }
// The sign comes from the last cast: bytes 00 80 read as -32768.
int16_t I16(std::string_view bytes, size_t at) {
  return static_cast<int16_t>(uint16_t(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8));
}

void PutU32(std::string& out, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}
void PutI16(std::string& out, size_t at, int16_t value) {
  out[at] = static_cast<char>(uint16_t(value) & 0xFF);
  out[at + 1] = static_cast<char>(uint16_t(value) >> 8);
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::optional<Xsheet> Refuse(std::string& reason, std::string text) {
  reason = std::move(text);
  return std::nullopt;
}

}  // namespace

std::optional<Xsheet> ParseXsheet(std::string_view bytes, std::string& reason) {
  // Has to come first: the fixed fields all lie within these 240 bytes and are read without
  // further checks.
  if (bytes.size() < Xsheet::kHeaderBytes)
    return Refuse(reason, "the file is " + std::to_string(bytes.size()) + " bytes, shorter than its header of " +
                              std::to_string(Xsheet::kHeaderBytes));
  Xsheet sheet;
  sheet.frameCount = I16(bytes, kFrameCountAt);
  if (sheet.frameCount < 1) return Refuse(reason, "its frame count " + std::to_string(sheet.frameCount) + " is not positive");
  // Bytes after the last frame are not the sheet's: they are left unread.
  const size_t wanted = Xsheet::kHeaderBytes + Xsheet::kFrameBytes * static_cast<size_t>(sheet.frameCount);
  // Three frames need 240 + 24 * 3 = 312 bytes, so a file of 311 is refused. This check is what
  // lets the entries be read below without looking at the size again.
  if (bytes.size() < wanted)
    return Refuse(reason, "the file is " + std::to_string(bytes.size()) + " bytes, but " +
                              std::to_string(sheet.frameCount) + " frames make " + std::to_string(wanted));
  sheet.layerCount = I16(bytes, kLayerCountAt);
  // The count indexes arrays of four from here on, so it is checked before the loop.
  if (sheet.layerCount < 0 || sheet.layerCount > Xsheet::kMaxLayers)
    return Refuse(reason, "its layer count " + std::to_string(sheet.layerCount) + " is not between 0 and 4");

  for (int i = 0; i < sheet.layerCount; ++i) {
    const std::string_view field = bytes.substr(kNamesAt + size_t(i) * Xsheet::kNameBytes, Xsheet::kNameBytes);
    // The zero must lie within the 33 bytes, which leaves at most 32 for the name; bytes after it
    // are ignored.
    const size_t end = field.find('\0');
    const std::string layer = "layer " + std::to_string(i + 1);
    if (end == std::string_view::npos) return Refuse(reason, layer + "'s movie name has no terminating zero");
    if (end == 0) return Refuse(reason, layer + " names no movie");
    sheet.names[size_t(i)] = std::string(field.substr(0, end));
    // Compared without case, so "Sea" and "SEA" count as the same movie.
    for (int j = 0; j < i; ++j)
      if (Upper(sheet.names[size_t(j)]) == Upper(sheet.names[size_t(i)]))
        return Refuse(reason, "layers " + std::to_string(j + 1) + " and " + std::to_string(i + 1) +
                                  " name the same movie " + sheet.names[size_t(i)]);

    const size_t at = kRectsAt + size_t(i) * 16;
    platform::IntRect& rect = sheet.rects[size_t(i)];
    rect = {I32(bytes, at), I32(bytes, at + 4), I32(bytes, at + 8), I32(bytes, at + 12)};
    // In 64 bits: the corners may lie as far apart as 32-bit sizes cannot hold.
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    // The upper limit keeps later 32-bit widths and heights from overflowing: left -2147483648
    // with right 2147483647 is 4294967295 wide and is refused.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
      return Refuse(reason, layer + "'s rectangle (" + std::to_string(rect.left) + ", " + std::to_string(rect.top) +
                                ", " + std::to_string(rect.right) + ", " + std::to_string(rect.bottom) +
                                ") has no size");
  }

  sheet.rate = U32(bytes, kRateAt);
  if (sheet.rate == 0) return Refuse(reason, "its frame rate is 0");

  // All six entries of a frame are kept, whatever the layer count, because Entry steps through the
  // list six at a time.
  sheet.entries.resize(static_cast<size_t>(sheet.frameCount) * Xsheet::kEntriesPerFrame);
  for (size_t i = 0; i < sheet.entries.size(); ++i) sheet.entries[i] = I32(bytes, Xsheet::kHeaderBytes + 4 * i);
  return sheet;
}

std::string WriteXsheet(const Xsheet& sheet) {
  const size_t frames = static_cast<size_t>(std::max(sheet.frameCount, 0));
  // Filled with zeros, so the unread gaps, the ends of the names and any missing entries need no
  // writing.
  std::string out(Xsheet::kHeaderBytes + Xsheet::kFrameBytes * frames, '\0');
  PutI16(out, kFrameCountAt, static_cast<int16_t>(sheet.frameCount));
  PutI16(out, kLayerCountAt, static_cast<int16_t>(sheet.layerCount));
  for (size_t i = 0; i < Xsheet::kMaxLayers; ++i) {
    const std::string& name = sheet.names[i];
    // One byte less than the field is copied at most, so the terminating zero survives: a 40-byte
    // name loses its last 8 bytes.
    std::memcpy(&out[kNamesAt + i * Xsheet::kNameBytes], name.data(),
                std::min(name.size(), size_t(Xsheet::kNameBytes - 1)));
    const platform::IntRect& r = sheet.rects[i];
    const size_t at = kRectsAt + i * 16;
    PutU32(out, at, uint32_t(r.left));
    PutU32(out, at + 4, uint32_t(r.top));
    PutU32(out, at + 8, uint32_t(r.right));
    PutU32(out, at + 12, uint32_t(r.bottom));
  }
  PutU32(out, kRateAt, sheet.rate);
  // Stops at the shorter of the two: surplus entries are dropped, and missing ones stay 0.
  for (size_t i = 0; i < frames * Xsheet::kEntriesPerFrame && i < sheet.entries.size(); ++i)
    PutU32(out, Xsheet::kHeaderBytes + 4 * i, uint32_t(sheet.entries[i]));
  return out;
}
