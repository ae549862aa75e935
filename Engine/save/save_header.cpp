/*
 * Converts a SaveHeader to and from its fixed block, field by field in file order. Write derives
 * the size fields from the thumbnail and Read steps over them, so a change to one function's
 * sequence needs the same change in the other.
 */
#include "save/save_header.h"

#include <algorithm>

#include "base/mem_iterator.h"
#include "base/output_buffer.h"

namespace {

void WriteWide(OutputBuffer& out, const std::u16string& text) {
  // Longer text is cut and shorter text padded with zeros, so the field takes 2048 bytes either
  // way. Text of 1024 units or more leaves no terminating zero.
  const size_t used = std::min<size_t>(text.size(), SaveHeader::kWideFieldUnits);
  for (size_t i = 0; i < SaveHeader::kWideFieldUnits; ++i)
    out << static_cast<int16_t>(i < used ? text[i] : 0);
}

std::u16string ReadWide(MemIterator& in) {
  std::u16string text;
  bool ended = false;
  for (size_t i = 0; i < SaveHeader::kWideFieldUnits; ++i) {
    int16_t unit;
    in >> unit;
    // Reading goes on after the first zero, because the cursor must end at the field's end for the
    // next field to start in the right place.
    if (unit == 0) ended = true;
    if (!ended) text += static_cast<char16_t>(unit);
  }
  return text;
}

void WriteZeros(OutputBuffer& out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out << char(0);
}

}  // namespace

void SaveHeader::Write(OutputBuffer& out) const {
  const uint32_t imageBytes = thumbnail.ImageBytes();
  out << kRichMagic << uint32_t(1) << kRichHeaderSize << uint32_t(0) << uint32_t(0)  // 64-bit offset 0
      << imageBytes + kBitmapHeadersSize;
  out.AppendBytes(gameId.data(), static_cast<uint32_t>(gameId.size()));
  for (const std::u16string* field : {&gameName, &saveName, &levelName, &comments}) WriteWide(out, *field);

  out << char('B') << char('M') << uint32_t(0) << int16_t(0) << int16_t(0) << kBitmapHeadersSize;
  WriteZeros(out, 2);
  out << uint32_t(40) << thumbnail.width << thumbnail.height << int16_t(1) << int16_t(24) << uint32_t(0)
      << imageBytes;
  WriteZeros(out, 16);
  // Copies the whole area whatever the picture's size, so pixels must hold at least kAreaBytes.
  out.AppendBytes(thumbnail.pixels.data(), Thumbnail::kAreaBytes);

  out.AppendFixedString(StoredTitle(title), kTitleFieldSize);
  for (int16_t number : fileVersion) out << number;
  out << autosaveMarker;
}

void SaveHeader::Read(MemIterator& in) {
  in.Seek(24);  // magic, version, size, thumbnail offset and size: fixed or derived
  in.ReadBytes(gameId.data(), static_cast<uint32_t>(gameId.size()));
  for (std::u16string* field : {&gameName, &saveName, &levelName, &comments}) *field = ReadWide(in);

  in.Seek(14 + 2 + 4);  // bitmap file header, gap, info header size
  in >> thumbnail.width >> thumbnail.height;
  in.Seek(2 + 2 + 4 + 4 + 16);  // planes, bits, compression, image bytes, the rest
  // The buffer must have its full size before ReadBytes fills it through the raw pointer.
  thumbnail.pixels.resize(Thumbnail::kAreaBytes);
  in.ReadBytes(thumbnail.pixels.data(), Thumbnail::kAreaBytes);

  in.Load(title, kTitleFieldSize);
  for (int16_t& number : fileVersion) in >> number;
  in >> autosaveMarker;
}
