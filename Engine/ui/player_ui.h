#pragma once
// The players' and inventories' UI: buttons, journal entries and task entries
// made in the panels and destroyed from them, actions to named objects, the
// receivers "Engine_Inv", "Engine_Journal" and "Engine_Tasklist", and the UI
// rebuilt for a player; all through the engine UI manager, which must outlive
// the players.

#include "state/player.h"
#include "ui/ui_manager.h"

void ConnectPlayerUI(PlayerHost& host, UIManager& ui);
