#pragma once
// The engine UI manager as the application connects it: its parent handlers
// are the scenes' contexts, its pictures the archive's shared surfaces, its
// option panels change the application's window, viewport, captions and
// matte; and the managers that answer UI controls reach it by name.

#include <memory>

#include "state/action_sender.h"
#include "ui/cheat_dialog.h"
#include "ui/ui_manager.h"

class CEngineApp;

std::unique_ptr<UIManager> MakeAppUIManager(CEngineApp& app);

// Registers the game-state tables under their receiver names, shows
// warnings in the game's "ErrorDialog" and leaves full screen before a fatal
// error's message box; Disconnect undoes all three before the tables go.
void ConnectAppUIReceivers(CEngineApp& app);
void DisconnectAppUIReceivers(CEngineApp& app);

// The cheat dialog's frozen frame: the cursor and the drawing of the
// running frame, no scene.
CheatDialogHost MakeAppCheatDialogHost(CEngineApp& app);

// Lets the mouse go and puts a full-screen window in its windowed place, so
// that a message box shows above the game.
void LeaveFullScreenForMessageBox(CEngineApp& app);

// What the engine's managers send to UI controls: the UI manager's engine
// command, nothing while there is none.
ActionSender MakeAppActionSender(CEngineApp& app);
