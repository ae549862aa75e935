#include "ui/load_save_ui.h"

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
