#pragma once
// How the save/load manager reaches the UI: its engine commands and the held
// action go through the engine's UI manager, and the save dialog's name box,
// the load dialog's closing and the held action after a save are commands
// of the dialogs.

#include <functional>
#include <memory>

#include "platform/gfx/texture.h"
#include "save/captured_image.h"
#include "save/load_save_host.h"

namespace platform::gfx {
class Device;
}

class CLoadSave;
class UIManager;

// Fills the UI members of `host`. Both are looked up at each use (the UI
// manager is made after the save/load manager); a null one does nothing.
void ConnectLoadSaveToUI(LoadSaveHost& host, std::function<UIManager*()> ui, std::function<CLoadSave*()> loadSave);

// A managed texture of `device` holding the picture (opaque); null when the
// device refuses it.
std::shared_ptr<const platform::gfx::Texture> MakeThumbnailTexture(platform::gfx::Device& device,
                                                                   const CapturedImage& picture);
