/*
 * Holds one use of a shared surface: Change takes the new use before it releases the old one, and
 * Draw hands the held surface its rectangles.
 */
#include "scene/overlay_picture.h"

#include "render/surface.h"
#include "script/script_state.h"

OverlayPicture::~OverlayPicture() { Surface::Release(surface_); }

void OverlayPicture::Change(const std::string& name, const std::string& tree, const std::string& askedBy) {
  Surface* previous = surface_;
  Cif* archive = Lua::State::GetConfig().archive;
  surface_ = archive && surfaces_ ? Surface::Get(surfaces_(), *archive, name, tree, askedBy) : nullptr;
  // The name is kept even when no surface came of it.
  name_ = name;
  Surface::Release(previous);
}

void OverlayPicture::Draw(const platform::IntRect& source, const platform::IntRect& dest,
                          const platform::Matrix& transform, uint32_t color) const {
  if (surface_) surface_->Render(dest, source, transform, color);
}
