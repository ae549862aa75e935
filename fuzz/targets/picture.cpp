// Picture decoding: PNG, JPEG, BMP, GIF and TGA from memory.
#include "fuzz_support.h"
#include "platform/image/decode.h"

// Decodes the input as one picture and checks either outcome: a refusal must leave no pixels and
// give a reason, a success must have an allowed size and exactly width times height pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  platform::image::Picture picture;
  std::string error;
  if (!platform::image::DecodePicture(fuzz::Bytes(data, size), picture, &error)) {
    if (!picture.pixels.empty() || error.empty()) fuzz::Finding("a failed decode left pixels or gave no reason");
    return 0;
  }
  if (!platform::image::PictureSizeAllowed(picture.width, picture.height) ||
      picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
    fuzz::Finding("a decoded picture's size disagrees with its pixels");
  return 0;
}
