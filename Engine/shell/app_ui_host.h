#pragma once
// The engine UI manager as the application connects it: its parent handlers
// are the scenes' contexts, its pictures the archive's shared surfaces, its
// option panels change the application's window, viewport, captions and
// matte; and the managers that answer UI controls reach it by name.

#include <memory>

#include "state/action_sender.h"
#include "ui/ui_manager.h"

class CEngineApp;

std::unique_ptr<UIManager> MakeAppUIManager(CEngineApp& app);

// Registers the game-state tables under their receiver names and shows
// warnings in the game's "ErrorDialog"; Disconnect undoes both before the
// tables go.
void ConnectAppUIReceivers(CEngineApp& app);
void DisconnectAppUIReceivers(CEngineApp& app);

// What the engine's managers send to UI controls: the UI manager's engine
// command, nothing while there is none.
ActionSender MakeAppActionSender(CEngineApp& app);
