#pragma once
// The UI library's pictures: those of a registered provider (the save
// thumbnails), else the shared surface of that file in the current player's
// archive tree.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "qvui/render/texture_loader.h"

class UITextureLoader final : public Render::TextureLoader {
 public:
  using Provider = std::function<std::shared_ptr<const platform::gfx::Texture>(Render::ImageInfo* info)>;
  using SurfaceSource =
      std::function<std::shared_ptr<const platform::gfx::Texture>(const std::string& name, Render::ImageInfo* info)>;

  explicit UITextureLoader(SurfaceSource surfaces = {}) : surfaces_(std::move(surfaces)) {}

  // False when the name has a provider already (or the provider is empty).
  bool RegisterProvider(const std::string& name, Provider provider);
  std::shared_ptr<const platform::gfx::Texture> Load(const char* name, Render::ImageInfo* info) override;

 private:
  std::map<std::string, Provider> providers_;
  SurfaceSource surfaces_;
};
