/*
 * Answers each picture request from one source chosen by name; a provider's null result is final
 * and does not fall through to surfaces_.
 */
#include "ui/ui_texture_loader.h"

bool UITextureLoader::RegisterProvider(const std::string& name, Provider provider) {
  if (!provider) return false;
  return providers_.emplace(name, std::move(provider)).second;
}

std::shared_ptr<const platform::gfx::Texture> UITextureLoader::Load(const char* name, Render::ImageInfo* info) {
  Render::ImageInfo ignored;
  // Gives the source a usable pointer even when the caller wants no info.
  if (!info) info = &ignored;
  const std::string key = name ? name : "";
  auto found = providers_.find(key);
  if (found != providers_.end()) return found->second(info);
  if (!surfaces_) return nullptr;
  return surfaces_(key, info);
}
