#pragma once
// What the save/load manager asks of the application: the game-flow record,
// the title, the saved-games folder, the version, and the steps of a load
// and of a requested new game.

#include "save/load_save_host.h"

class CEngineApp;

// The application must outlive the manager that holds the result.
LoadSaveHost MakeAppLoadSaveHost(CEngineApp& app);
