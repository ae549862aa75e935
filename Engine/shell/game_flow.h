#pragma once
// The game flow: the engine's initialisation with its boot scripts, the frame
// step that the message loop runs whenever the window has the focus and no
// message waits, the start of a new game, the reactions to the loss and
// return of the focus, and the clean-up at exit. The state lives in the
// application's GAMEFLOW record.

class CEngineApp;

// One frame: the time step, then the state's work, then the sound poll.
// False ends the program (the renderer could not start).
bool PrimaryGameLoop(CEngineApp& app);
// The boot frame: sound and renderer, a new game, the command line's saved game.
bool BootGameEngine(CEngineApp& app);
// One running frame.
void UpdateMainState(CEngineApp& app);
// Resets the game state and begins the two permanent streams.
void StartNewGame(CEngineApp& app);

// Seeds, engine clock, settings, the main archive and the boot scripts.
// False when the settings cannot be read.
bool InitEngine(CEngineApp& app);
// Runs the boot scripts, fills the managers, and opens the debug log. A
// missing or failing boot script is fatal; false when the log cannot be
// opened (start-up goes on).
bool LoadBootData(CEngineApp& app);
// Runs the font script and hands fonts to the UI (on every UI reset).
void LoadFontData(CEngineApp& app);
// Ends the streams, releases resources, writes the settings back.
void CleanUpEngine(CEngineApp& app);

// Focus went while the game runs: input released, scenes and sound paused.
void LoseFocus(CEngineApp& app);
// The first frame after the focus came back: back to the state it left.
void RegainFocus(CEngineApp& app);
