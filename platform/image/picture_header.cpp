#include "platform/image/picture_header.h"

#include <cstdlib>

namespace platform::image {

namespace {

// Bounds-checked reads of the header bytes; each answers false past the end.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}

  size_t Size() const { return data_.size(); }
  bool Has(size_t offset, size_t count) const { return offset <= data_.size() && count <= data_.size() - offset; }
  bool U8(size_t offset, uint32_t& v) const {
    if (!Has(offset, 1)) return false;
    v = static_cast<unsigned char>(data_[offset]);
    return true;
  }
  bool U16Le(size_t offset, uint32_t& v) const { return Read(offset, 2, false, v); }
  bool U16Be(size_t offset, uint32_t& v) const { return Read(offset, 2, true, v); }
  bool U32Le(size_t offset, uint32_t& v) const { return Read(offset, 4, false, v); }
  bool U32Be(size_t offset, uint32_t& v) const { return Read(offset, 4, true, v); }
  bool Equals(size_t offset, std::string_view text) const {
    return Has(offset, text.size()) && data_.substr(offset, text.size()) == text;
  }
  bool StartsWith(std::string_view prefix) const { return Equals(0, prefix); }

 private:
  bool Read(size_t offset, size_t count, bool bigEndian, uint32_t& v) const {
    if (!Has(offset, count)) return false;
    v = 0;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t byte = static_cast<unsigned char>(data_[offset + (bigEndian ? i : count - 1 - i)]);
      v = (v << 8) | byte;
    }
    return true;
  }

  std::string_view data_;
};

bool ReadPng(const Bytes& b, PictureHeader& out) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  uint32_t w, h;
  if (!b.Equals(12, "IHDR") || !b.U32Be(16, w) || !b.U32Be(20, h)) return false;
  out.width = w;
  out.height = h;
  return true;
}

bool IsStartOfFrame(uint32_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool ReadJpeg(const Bytes& b, PictureHeader& out) {
  size_t pos = 2;
  uint32_t ff, marker;
  while (b.U8(pos, ff) && b.U8(pos + 1, marker)) {
    if (ff != 0xFF) return false;
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    pos += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return false;                   // image data before any frame
    uint32_t length;
    if (!b.U16Be(pos, length) || length < 2 || !b.Has(pos, length)) return false;
    if (IsStartOfFrame(marker)) {
      uint32_t w, h;
      if (length < 7 || !b.U16Be(pos + 3, h) || !b.U16Be(pos + 5, w)) return false;
      out.width = w;
      out.height = h;
      return true;
    }
    pos += length;
  }
  return false;
}

bool ReadBmp(const Bytes& b, PictureHeader& out) {
  uint32_t infoSize;
  if (!b.U32Le(14, infoSize)) return false;
  if (infoSize == 12) {  // the old core header: 16-bit sizes
    uint32_t w, h;
    if (!b.U16Le(18, w) || !b.U16Le(20, h)) return false;
    out.width = w;
    out.height = h;
    return true;
  }
  uint32_t w, h;
  if (infoSize < 16 || !b.U32Le(18, w) || !b.U32Le(22, h)) return false;
  // Signed; a negative height means rows top to bottom.
  out.width = static_cast<int32_t>(w);
  out.height = std::llabs(static_cast<int64_t>(static_cast<int32_t>(h)));
  return true;
}

bool ReadGif(const Bytes& b, PictureHeader& out) {
  uint32_t w, h, flags;
  if (!b.U16Le(6, w) || !b.U16Le(8, h) || !b.U8(10, flags)) return false;
  out.width = w;
  out.height = h;
  size_t pos = 13;
  if (flags & 0x80) pos += 3u << ((flags & 7) + 1);  // global colour table
  // Extensions up to the first image descriptor.
  uint32_t introducer;
  while (b.U8(pos, introducer)) {
    if (introducer == 0x2C) {
      uint32_t fw, fh;
      if (!b.U16Le(pos + 5, fw) || !b.U16Le(pos + 7, fh)) return false;
      out.frameWidth = fw;
      out.frameHeight = fh;
      return true;
    }
    if (introducer != 0x21) return false;  // the trailer or garbage: no image
    pos += 2;                              // introducer and label
    uint32_t blockSize;
    do {
      if (!b.U8(pos, blockSize)) return false;
      pos += 1 + blockSize;
    } while (blockSize != 0);
  }
  return false;
}

// A TGA has no signature: every field must make sense and the pixels of an
// uncompressed one (or the least a compressed one takes) must be there.
bool ReadTga(const Bytes& b, PictureHeader& out) {
  uint32_t idLength, mapType, type, mapLength, mapEntryBits, w, h, depth, descriptor;
  if (!b.U8(0, idLength) || !b.U8(1, mapType) || !b.U8(2, type) || !b.U16Le(5, mapLength) ||
      !b.U8(7, mapEntryBits) || !b.U16Le(12, w) || !b.U16Le(14, h) || !b.U8(16, depth) || !b.U8(17, descriptor))
    return false;
  const bool mapped = type == 1 || type == 9;
  const bool known = mapped || type == 2 || type == 3 || type == 10 || type == 11;
  if (!known || mapType > 1 || (mapped && mapType != 1) || (descriptor & 0xC0) != 0) return false;
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  if (mapType == 1 && mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)
    return false;
  if (w == 0 || h == 0) return false;
  const uint64_t mapBytes = mapType == 1 ? uint64_t{mapLength} * ((mapEntryBits + 7) / 8) : 0;
  const uint64_t start = 18 + uint64_t{idLength} + mapBytes;
  // A run-length packet is one byte and one pixel for at most 128 pixels,
  // so the data bounds the size a compressed one can claim: a few bytes
  // never make a picture of millions of pixels.
  const uint64_t pixels = uint64_t{w} * h, bytesPerPixel = (depth + 7) / 8;
  const uint64_t pixelBytes = type < 9 ? pixels * bytesPerPixel : (pixels + 127) / 128 * (1 + bytesPerPixel);
  if (start + pixelBytes > b.Size()) return false;
  out.width = w;
  out.height = h;
  return true;
}

}  // namespace

bool ReadPictureHeader(std::string_view data, PictureHeader& out) {
  const Bytes b(data);
  out = {};
  if (b.StartsWith("\x89PNG\r\n\x1a\n")) {
    out.format = PictureFormat::Png;
    return ReadPng(b, out);
  }
  if (b.StartsWith("\xFF\xD8\xFF")) {
    out.format = PictureFormat::Jpeg;
    return ReadJpeg(b, out);
  }
  if (b.StartsWith("BM")) {
    out.format = PictureFormat::Bmp;
    return ReadBmp(b, out);
  }
  if (b.StartsWith("GIF87a") || b.StartsWith("GIF89a")) {
    out.format = PictureFormat::Gif;
    return ReadGif(b, out);
  }
  out.format = PictureFormat::Tga;
  return ReadTga(b, out);
}

}  // namespace platform::image
