#pragma once
// Where the UI library's pictures come from: the program implements this
// over its shared surfaces (and the pictures it makes itself); tests give
// their own.

#include <cstdint>
#include <memory>

namespace platform::gfx {
class Texture;
}

namespace Render {

struct ImageInfo {
  int32_t width = 0;
  int32_t height = 0;
};

class TextureLoader {
 public:
  virtual ~TextureLoader() = default;
  // The picture named `name` and its size in `info`; null when there is no
  // such picture. The texture lives at least as long as the caller holds it.
  virtual std::shared_ptr<const platform::gfx::Texture> Load(const char* name, ImageInfo* info) = 0;
};

}  // namespace Render
