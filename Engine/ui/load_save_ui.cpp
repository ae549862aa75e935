/*
 * Joins the save/load manager to the engine's UI by filling host functions that turn its requests
 * into UI manager actions, and makes textures from captured pictures. The managers are fetched
 * through the given functions at each call, so either may be made or replaced later. The two
 * dialog functions copy sendCommand when they are built, so it has to be filled before them.
 */
#include "ui/load_save_ui.h"

#include "platform/gfx/device.h"
#include "save/load_save.h"
#include "ui/ui_manager.h"

void ConnectLoadSaveToUI(LoadSaveHost& host, std::function<UIManager*()> ui, std::function<CLoadSave*()> loadSave) {
  host.sendCommand = [ui](UI::Action::Type type, const std::string& victim, double value, const std::string& text) {
    UIManager* manager = ui();
    return manager && manager->TakeAction(type, victim.c_str(), value, text.c_str());
  };
  host.routeAction = [ui](const UI::ActionContext& action) {
    if (UIManager* manager = ui()) manager->TakeAction(action);
  };
  host.showSaveName = [send = host.sendCommand](const std::string& name) {
    send(UI::Action::SetText, "SaveName", 1.0, name);
  };
  host.closeLoadDialog = [send = host.sendCommand] {
    send(UI::Action::Hide, "LoadDialog", 0.0, "");
    send(UI::Action::Collapse, "LoadList", 0.0, "");
  };
  host.proceedWithPendingAction = [loadSave] {
    if (CLoadSave* manager = loadSave()) manager->ProceedWithPendingAction();
  };
}

std::shared_ptr<const platform::gfx::Texture> MakeThumbnailTexture(platform::gfx::Device& device,
                                                                   const CapturedImage& picture) {
  if (!picture.IsWhole()) return nullptr;
  std::unique_ptr<platform::gfx::Texture> texture =
      device.CreateTexture({picture.width, picture.height}, platform::gfx::Pool::Managed);
  // The picture's bytes (blue, green, red, alpha) are the texture's 32-bit pixels.
  if (!texture || !texture->Upload(texture->Bounds(), picture.pixels.data(), picture.width * 4)) return nullptr;
  return texture;
}
