/*
 * Fills the callbacks of a player host and of its inventory with lambdas that forward to one UI
 * manager, captured by reference, turning strings into C pointers where the manager's calls take
 * them.
 */
#include "ui/player_ui.h"

void ConnectPlayerUI(PlayerHost& host, UIManager& ui) {
  InventoryHost& inventory = host.inventory;
  inventory.takeAction = [&ui](const UI::ActionContext& action) { return ui.TakeAction(action); };
  inventory.createObject = [&ui](const std::string& name, const std::string& kind, const std::string& panel,
                                 bool front) {
    return ui.CreateObject(name.c_str(), kind.c_str(), panel.c_str(), "", front);
  };
  inventory.destroyObjectOnPanel = [&ui](const std::string& panel, const std::string& name) {
    return ui.DestroyObjectOnPanel(panel.c_str(), name.c_str());
  };
  // The former receiver that SetHandler answers is discarded here.
  inventory.setHandler = [&ui](const std::string& name, UI::CanTakeAction* receiver) { ui.SetHandler(name, receiver); };
  host.resetUI = [&ui](const std::string& dataName, bool saveUI) { ui.ResetUI(dataName, saveUI); };
}
