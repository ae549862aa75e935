#pragma once
// What the players and their inventories ask of the application's managers:
// the engine UI manager, the cursor, the scene stack, the flags, the archive,
// the autotext and the sound.

#include "state/player.h"

class CEngineApp;

PlayerHost MakeAppPlayerHost(CEngineApp& app);
