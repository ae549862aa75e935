#pragma once
// Scenes that read reference pictures: pictures made pixel by pixel and
// packed as the main tree of the scene fixture's archive, and the reference
// picture cache the scenes see for the test's life.
//
//   Pack({PictureFile("MAP", 4, 3, false, [](int x, int y) { return 0xFF000000u | x; })});
//   RefFile* map = RefFile::Get(&refCache, &cif, "map", "");

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cif_writer.h"
#include "platform/image/encode.h"
#include "scene/ref_file.h"
#include "scene_fixture.h"

class RefFixture : public SceneFixture {
 protected:
  using PixelAt = std::function<uint32_t(int32_t x, int32_t y)>;

  RefFixture() { refFiles = &refCache; }
  ~RefFixture() override {
    // The scenes give their pictures back while the cache is there.
    stack.reset();
    refFiles = nullptr;
  }

  // A PNG of `pixel`s (ARGB, alpha kept); the file header says the size and,
  // as given, whether the picture has alpha.
  static cifpack::PackedFile PictureFile(const std::string& name, int32_t width, int32_t height, bool alphaFlag,
                                         const PixelAt& pixel) {
    platform::image::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.hasAlpha = true;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) picture.pixels.push_back(pixel(x, y));
    cifpack::PackedFile file;
    file.name = name;
    file.header = {Cif::kPictureKind, static_cast<uint32_t>(width), static_cast<uint32_t>(height), alphaFlag ? 1u : 0u,
                   0};
    EXPECT_TRUE(platform::image::EncodePng(picture, file.data));
    return file;
  }

  // One colour all over.
  static cifpack::PackedFile FlatFile(const std::string& name, int32_t width, int32_t height, uint32_t color) {
    return PictureFile(name, width, height, true, [color](int32_t, int32_t) { return color; });
  }

  // Writes the files as the main tree and opens it.
  void Pack(const std::vector<cifpack::PackedFile>& files) {
    const std::string path = (temp / "CIFTREE.DAT").string();
    std::string error;
    ASSERT_TRUE(cifpack::WriteTree(path, files, error)) << error;
    ASSERT_TRUE(cif.LoadTree(path, true));
  }

  uint32_t Uses(const std::string& name) const { return refCache.UseCount(name); }

  RefFile::Cache refCache;
};
