#include "shell/app_player_host.h"

#include "platform/os/paths.h"
#include "shell/engine_app.h"
#include "state/autotext_init.h"
#include "ui/player_ui.h"

PlayerHost MakeAppPlayerHost(CEngineApp& app) {
  // The player manager is made before some of these: each step looks them up when it runs.
  PlayerHost host;
  // The UI manager is made before the players and goes after them.
  ConnectPlayerUI(host, *app.uiManager);
  InventoryHost& inventory = host.inventory;
  inventory.cursorItem = [&app] { return app.cursor ? app.cursor->ItemCursor().name : std::string(); };
  inventory.clearCursorItem = [&app] { return app.cursor && app.cursor->ClearItem(); };
  inventory.setCursorItem = [&app](const std::string& item) {
    return app.cursor && app.cursor->SetItem(Lua::CursorIndex{false, item});
  };
  inventory.setFlag = [&app](const std::string& name, bool value) {
    if (app.flags) app.flags->SetFlag(name, value);
  };
  inventory.stack = app.stack.get();
  host.openTree = [&app](const std::string& dataName) {
    if (!app.cif) return false;
    // The tree lies beside the program, its name in any case.
    const std::string path = platform::ResolvePath(app.settings.program.Directory() + dataName + ".DAT");
    if (!app.cif->LoadTree(path, false)) return false;
    app.cif->SetPlayerName(dataName);
    return true;
  };
  host.loadAutotext = [&app](const std::string& tree, const std::string& name) {
    if (app.autotext) Lua::LoadAutotextFile(*app.autotext, name, tree);
  };
  host.autotext = [&app](const std::string& key) { return app.autotext ? app.autotext->Lookup(key) : std::nullopt; };
  host.sound = app.sound.get();
  host.captions = app.autotext.get();
  return host;
}
