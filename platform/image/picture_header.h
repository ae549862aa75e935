#pragma once
// The format and size a picture file declares, read from its header alone so
// that a size can be refused before anything is allocated for it.

#include <cstdint>
#include <string_view>

namespace platform::image {

enum class PictureFormat { Png, Jpeg, Bmp, Gif, Tga };

struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  int64_t width = 0, height = 0;
  // GIF: the first image inside the logical screen, which the decoder
  // allocates on its own (0 x 0 for other formats).
  int64_t frameWidth = 0, frameHeight = 0;
};

// Recognises PNG, JPEG, BMP and GIF by their signatures; a TGA (which has
// none) only by a consistent header whose pixels fit in `data`. False when
// the data is none of them or its header is cut short.
bool ReadPictureHeader(std::string_view data, PictureHeader& out);

}  // namespace platform::image
