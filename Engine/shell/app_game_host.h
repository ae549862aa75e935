#pragma once
// Where the "Game" script object finds the shell's state: the game-flow
// record, the input switches, the settings, the save/load manager, the main
// stream's scene, the autotext and the desktop's link opener.

#include "state/game_script.h"

class CEngineApp;

// The application must outlive the object that holds the result.
Lua::GameHost MakeAppGameHost(CEngineApp& app);
