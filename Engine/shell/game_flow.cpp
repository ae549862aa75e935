/*
 * Starts the engine, steps it frame by frame and shuts it down, with the application object as the
 * shared state. InitEngine reads the settings and runs the boot scripts, leaving the flow in
 * STATE_NONE. PrimaryGameLoop then dispatches on MinGameState: the boot frame opens sound and
 * renderer and starts a new game, and later frames run the game, the cheat dialog or the return of
 * the focus. A pause made by LoseFocus is undone in two steps, sound in RegainFocus and scenes in
 * the next running frame. CleanUpEngine must come last, while the managers still exist.
 */
#include "shell/game_flow.h"

#include <lua.hpp>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/engine_clock.h"
#include "base/errors.h"
#include "base/random.h"
#include "platform/os/clock.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"
#include "platform/window/window.h"
#include "render/surface.h"
#include "render/text_style_check.h"
#include "render/window_device.h"
#include "save/load_save_init.h"
#include "scene/scripted_context.h"
#include "scene/viewport_init.h"
#include "script/boot_init.h"
#include "script/colors_init.h"
#include "script/env_init.h"
#include "script/fonts_init.h"
#include "script/script_state.h"
#include "shell/app_frame_source.h"
#include "shell/engine_app.h"
#include "shell/main_window.h"
#include "shell/story_clock.h"
#include "state/autotext_init.h"
#include "state/cursor_init.h"
#include "state/cursor_script.h"
#include "state/inventory.h"
#include "state/inventory_init.h"
#include "state/inventory_script.h"
#include "state/player_init.h"
#include "state/table_inits.h"
#include "state/table_script.h"

namespace {

// Milliseconds of the engine clock, cut to 32 bits.
uint32_t EngineTicks() { return static_cast<uint32_t>(GetEngineTime()); }

void ShowAppMessage(const CEngineApp& app, const std::string& text) {
  platform::ShowMessageBox(app.title.empty() ? app.settings.program.name : app.title, text,
                           platform::MessageBoxIcon::Error);
}

// A folder and a name in it, one separator between them.
std::string InFolder(const std::string& folder, const std::string& name) {
  // "Save" and "Debug.LOG" give "Save/Debug.LOG". An empty folder gets no separator, since
  // "/Debug.LOG" would point at the root.
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

// Runs one boot script in a state of its own; its boot objects, made by the
// caller for the script's name, collect what it declares.
void RunBootScript(const std::string& script, const std::string& shortName) {
  std::string loadError;
  lua_State* L = Lua::State::Create("", script, &loadError);
  // A null state must not reach lua_close; an unloadable script is fatal here.
  if (!L) FatalUnloadableFile(shortName, loadError);
  // The state can go at once, because callers read the results from their init objects and not
  // from Lua.
  lua_close(L);
}

}  // namespace

bool PrimaryGameLoop(CEngineApp& app) {
  GAMEFLOW& flow = app.gameFlow;
  // Only these two states step time, so a boot or regaining frame leaves both ticks as they were.
  // Ticks 1000 and 1040 hand 0.04 seconds to the stack.
  if (flow.MinGameState == GAMEFLOW::MAIN || flow.MinGameState == GAMEFLOW::CHEAT_DIALOG) {
    flow.previousTick = flow.currentTick;
    flow.currentTick = EngineTicks();
    app.stack->AddTime((flow.currentTick - flow.previousTick) / 1000.0);
  }
  switch (flow.MinGameState) {
    case GAMEFLOW::BOOT_GAME:
      if (!BootGameEngine(app)) return false;
      break;
    case GAMEFLOW::MAIN: UpdateMainState(app); break;
    case GAMEFLOW::CHEAT_DIALOG: app.cheatDialog->UpdateFrozen(); break;
    case GAMEFLOW::REGAIN_FOCUS:
      // While the renderer is not ready the state stays REGAIN_FOCUS, and the next frame asks
      // again.
      if (app.d3d9->TestCooperativeLevel()) RegainFocus(app);
      break;
    // STATE_NONE ends here as well, so the state must be set to BOOT_GAME before the first frame.
    default: FatalError("PrimaryGameLoop", "Invalid GAMEFLOW.MinGameState");
  }
  app.directSound->UpdateSoundSystem();
  return true;
}

bool BootGameEngine(CEngineApp& app) {
  WriteDebugLog("Begin BootGameEngine()...");
  platform::Window& window = app.mainFrame->Window();
  if (!app.sound->InitSoundSystem()) {
    // The box is shown only without debug output; the fatal error below follows in both cases.
    if (!ErrorReporting::DebugOutput())
      ShowAppMessage(app, "Could not initialize DirectSound.  Please be sure a sound card is installed and all "
                          "drivers are up to date.");
    FatalError("BootGameEngine", app.directSound->GetErrorText() +
                                     " (no sound device could be opened; a run without one can set "
                                     "SDL_AUDIODRIVER=dummy)");
  }
  const Settings& settings = app.settings;
  app.d3d9->Configure(
      {settings.backgroundColor, settings.verticalSync, settings.stretchMode, settings.maxTextureDimension});
  // On failure the state is still BOOT_GAME, and the false travels through PrimaryGameLoop to end
  // the program.
  if (!app.d3d9->Init(WindowDeviceFactory(window, settings.verticalSync), settings.windowed, *app.firstRegistry))
    return false;
  WriteDebugLog("End BootGameEngine(), go to MAIN MinGameState...");
  app.gameFlow.lastState = GAMEFLOW::BOOT_GAME;
  app.gameFlow.MinGameState = GAMEFLOW::MAIN;
  StartNewGame(app);
  // A saved game the player named that cannot be loaded ends the start.
  if (!app.commandLineSaveError.empty()) FatalError("CLoadSave::LoadGame", app.commandLineSaveError);
  // The load comes after StartNewGame, whose resets would otherwise wipe out what was loaded.
  if (!app.commandLineSaveName.empty() && !app.loadSave->LoadGame(app.commandLineSaveName))
    FatalError("CLoadSave::LoadGame", app.loadSave->LastError());
  return true;
}

void UpdateMainState(CEngineApp& app) {
  GAMEFLOW& flow = app.gameFlow;
  InputState& input = *app.input;
  // The stack is unpaused here after a regained focus or a closed cheat dialog, both of which
  // leave another value in lastState. This function does not set lastState itself, so the call
  // repeats on later frames until something else sets it to MAIN.
  if (flow.lastState != GAMEFLOW::MAIN) app.stack->SetPaused(false);
  app.mouse->PollButtons(input);
  // The request is cleared so that the dialog opens once. Returning here skips loading, scenes and
  // drawing for this frame, so a waiting scene change stays waiting until the dialog closes.
  if (input.cheatDialogRequested) {
    app.cheatDialog->Open();
    input.cheatDialogRequested = false;
    return;
  }
  // A waiting load is carried out before the clock and the scenes advance, so they work on the
  // loaded state in this same frame.
  app.loadSave->ProcessPendingLoad();
  app.cursor->Update();
  AdvanceGameClock(flow, app.secondsPerGameMinute, app.stack->IsPaused());
  // Sound is polled before and after the scene update, and once more by PrimaryGameLoop at the end
  // of the frame.
  app.directSound->UpdateSoundSystem();
  app.movies->UpdateAll(app.stack->IsPaused());
  app.stack->Update();
  app.directSound->UpdateSoundSystem();
  // Acts only when the dialog and the input flag disagree, so an unchanged flag costs nothing.
  if (app.console->IsWatchDialogShown() && !input.watchDialogShown) app.console->HideWatchDialog();
  else if (!app.console->IsWatchDialogShown() && input.watchDialogShown) app.console->ShowWatchDialog();
  if (input.screenshotRequested) {
    input.screenshotRequested = false;
    app.d3d9->SaveScreenshot(app.settings.savedGamesFolder);
  }
  AppFrameSource frame(app);
  app.d3d9->RenderFrame(frame);
  // The save work follows RenderFrame, so this frame has been drawn by the time a picture is
  // retaken or a save is made.
  app.loadSave->RetakePictureOfLastSave();
  app.loadSave->DoAutoSave();
  app.cheatDialog->SaveCheatGameIfDue();
}

void StartNewGame(CEngineApp& app) {
  GAMEFLOW& flow = app.gameFlow;
  app.stack->SetPaused(false);
  app.stack->ResetTime();
  // Both ticks start at the present engine time, so the first frame does not count the time before
  // the new game.
  StartStoryClock(flow, app.secondsPerGameMinute, EngineTicks());
  // Flags, variables, input and cursor are cleared before the players are reset, because that
  // reset already rebuilds the UI and should find the fresh values.
  app.flags->ClearAll();
  app.sound->StopAndUnloadSceneSpecificSounds();
  flow.difficulty = 0;
  flow.reserved[0] = flow.reserved[1] = 0;
  app.loadSave->ResetSaveName();
  app.input->Clear();
  app.varTable->ResetAll();
  app.cursor->Reset();
  // The starting player becomes current, which rebuilds the UI for it; a
  // game without players has the main archive tree's UI, saved as nobody's.
  app.players->ResetAll();
  app.mouse->Reset(*app.input);
  // Tells UpdateMainState that the stack is already unpaused.
  flow.lastState = GAMEFLOW::MAIN;
  if (!app.players->HasPlayers()) app.uiManager->ResetUI("", false);
  // The streams begin last, so their first scenes start on state that has been reset completely.
  app.stack->BeginStream("ManagerStream", "", "ManagerMain_SC", 0);
  app.stack->BeginStream("MainStream", "", "s0", 0);
}

bool InitEngine(CEngineApp& app) {
  SeedRandomNumbers(static_cast<uint32_t>(platform::WallClockSeconds()));
  StartEngineTimer();

  Settings& settings = app.settings;
  // The path must be chosen before ReadIniSettings reads from it, and all the settings used below
  // depend on that read.
  SelectIniPath(settings, app.title);
  if (!ReadIniSettings(settings)) return false;
  // The same three groups are read back in CleanUpEngine, so a change in their number must be made
  // in both places.
  for (int group = 0; group < 3; ++group) app.sound->SetVolumeAbsolute(settings.groupVolumes[group], group);
  app.directSound->SetSwapChannels(settings.swapLeftAndRightSoundChannels);
  app.uiManager->TakeAction(UI::Action::SetValue, "Engine_Font", settings.FontScaleUiValue());
  app.loadSave->SetAutoSaveEnabled(settings.autoSave);
  app.captions->Load(settings.closedCaptioning);
  if (settings.runEntirelyFromCDDrive) {
    settings.cifTreeAndFilesOnCD = 1;
    settings.cdDrive.clear();  // the program's drive: there are no drives here
  }

  app.cif->SetLooseFiles({settings.externalCifFileChecking != 0, settings.hdDrive, settings.cifTreePath});
  // With the drive cleared above, the archive path is just cifTreePath followed by CIFTREE.DAT.
  const std::string& drive = settings.cifTreeAndFilesOnCD ? settings.cdDrive : settings.hdDrive;
  app.cif->LoadTree(InFolder(drive + settings.cifTreePath, "CIFTREE.DAT"), true);

  // The configuration has to be set before LoadBootData, since each boot script is found through
  // it when its state is created.
  Lua::State::Config config;
  config.archive = app.cif.get();
  config.drive = settings.hdDrive;
  config.archiveFolder = settings.cifTreePath;
  config.locale = settings.locale;
  // A scene's state loads each script file once.
  config.fileAddedBefore = &Scene::ScriptedContext::FileAddedBefore;
  Lua::State::SetConfig(config);

  LoadBootData(app);  // a log that cannot be opened does not stop the start
  WriteDebugLog("Sound System is ACTIVE");

  app.input->Clear();
  app.mouse->Reset(*app.input);
  GAMEFLOW& flow = app.gameFlow;
  flow.focus = GAMEFLOW::FOCUS_NONE;
  flow.MinGameState = flow.lastState = flow.returnState = GAMEFLOW::STATE_NONE;
  return true;
}

bool LoadBootData(CEngineApp& app) {
  // The game state's names; each global object reaches every state made
  // after it, so "Cursors_SC" names items through "Inventory".
  {
    // The init object must exist before its script runs, as it collects the declarations, and must
    // be read before the block ends. The following blocks work the same way.
    Lua::FlagsInit init("Flags_SC");
    RunBootScript("Flags_SC", "Flags");
    app.SetScriptObject(ScriptObjectSlot::Flags, std::make_unique<Lua::Flags>(*app.flags));
    app.flags->Load(init.Names());
  }
  {
    Lua::VarTableInit init("Vars_SC");
    RunBootScript("Vars_SC", "Vars");
    app.SetScriptObject(ScriptObjectSlot::VarTable, std::make_unique<Lua::VarTable>(*app.varTable));
    app.varTable->Load(init.Names());
  }
  {
    Lua::StrTableInit init("Strs_SC");
    RunBootScript("Strs_SC", "Strs");
    app.SetScriptObject(ScriptObjectSlot::StrTable, std::make_unique<Lua::StrTable>(*app.strTable));
    app.strTable->Load(init.Names());
  }
  {
    // Takes the flags, so the flag names must have been loaded by the first block.
    Lua::InventoryInit init("Inventory_SC", *app.flags);
    RunBootScript("Inventory_SC", "Inventory");
    app.SetScriptObject(ScriptObjectSlot::Inventory, std::make_unique<Lua::Inventory>());
    Inventory::BuildItemInfo(init);
  }
  {
    Lua::CursorInit init("Cursors_SC");
    RunBootScript("Cursors_SC", "Cursors");
    // An emptied "currentInv" puts the held item back into the current
    // player's backpack; without players it only leaves the cursor.
    app.SetScriptObject(ScriptObjectSlot::Cursor,
                        std::make_unique<Lua::Cursor>(*app.cursor, [&app](const std::string& item) {
                          Player* player = app.players->Current();
                          if (!player) {
                            app.cursor->ClearItem();
                            return;
                          }
                          // The removal comes first; in the other order it would take out the item
                          // just added.
                          player->GetInventory().RemoveItemFromInventory(item);
                          player->GetInventory().AddItemToInventory(item, false);
                        }));
    app.cursor->Load(init);
    // Compares the items with the cursors, so it needs both BuildItemInfo and the cursor script to
    // have run.
    Inventory::CheckAgainst(init);
  }

  // Kept outside the block because the text files are loaded only after the Lua configuration
  // below is complete.
  std::vector<std::string> textFiles;
  {
    // One script fills all five collectors, so all of them are made before its single run.
    Lua::EnvInit environments("Boot_SC");
    Lua::BootInit boot("Boot_SC");
    Lua::ViewportInit viewportInit("Boot_SC");
    Lua::LoadSaveInit loadSaveInit("Boot_SC");
    Lua::PlayersInit playersInit("Boot_SC");
    RunBootScript("Boot_SC", "Boot");
    app.stack->LoadSceneInfo(environments.Environments());
    app.players->LoadPlayers(playersInit);
    app.loadSave->Configure(loadSaveInit.Config());
    app.viewport->SetLayout(viewportInit.Location(), viewportInit.WindowRes());
    app.summaries.left = viewportInit.LeftNodeHotspot();
    app.summaries.right = viewportInit.RightNodeHotspot();
    app.summaries.uturn = viewportInit.UturnNodeHotspot();
    app.secondsPerGameMinute = boot.PlayerTimeScale();
    app.diagFontNum = boot.DiagFontNum();
    app.diagFontColor = boot.DiagFontColor();
    app.diagFontPlace = boot.DiagFontPlace();
    app.includeFiles = boot.IncludeFiles();
    textFiles = boot.TextFiles();
  }
  // Extends the configuration set by InitEngine; starting from an empty one would lose the
  // archive, the folders and the locale.
  Lua::State::Config config = Lua::State::GetConfig();
  config.includeFiles = app.includeFiles;
  // Scripts not found elsewhere are looked for in the starting player's folder.
  config.playerDataName = app.players->StartingDataName();
  Lua::State::SetConfig(config);

  // In the order the boot script names them: a key keeps the text of the
  // first file that defines it. A missing file stops the start.
  for (const std::string& name : textFiles) Lua::LoadAutotextFile(*app.autotext, name);

  if (!ErrorReporting::DebugOutput()) return true;
  const std::string logPath = InFolder(app.settings.savedGamesFolder, "Debug.LOG");
  if (!ErrorReporting::OpenLog(logPath)) {
    // Saved at once, because formatting the text or showing the box could change errno.
    const int reason = errno;
    ShowAppMessage(app, Format("ERROR - Unable to open debug file %s: %s.", logPath.c_str(), std::strerror(reason)));
    return false;
  }
  WriteDebugLog(Format("Boot data: %g seconds per game minute, %zu include files, %zu text files",
                       app.secondsPerGameMinute, app.includeFiles.size(), textFiles.size()));
  return true;
}

void LoadFontData(CEngineApp& app) {
  Lua::FontsInit fonts("Font_SC");
  Lua::ColorsInit colors("Font_SC");
  RunBootScript("Font_SC", "Font");
  const Settings& settings = app.settings;
  std::vector<std::string> fontFiles;
  // Font files are looked for beside the archive folder: for the folder "CIF" and the name
  // "a.ttf", NormalizePath receives "CIF/..\a.ttf".
  for (const std::string& name : fonts.CustomFonts())
    fontFiles.push_back(platform::NormalizePath(InFolder(settings.hdDrive + settings.cifTreePath, "..\\" + name)));
  WriteDebugLog(Format("UI fonts: %zu fonts, %zu font files, %zu colour sets", fonts.Fonts().size(), fontFiles.size(),
                       colors.Sets().size()));
  // Files are added before InitFonts, so that the declared fonts can use them. One that fails is
  // only logged, and the rest are still tried.
  for (const std::string& file : fontFiles)
    if (!app.uiManager->AddFontFile(file)) WriteDebugLog("Font file not loaded: " + file);
  app.uiManager->InitFonts(fonts.Fonts(), colors.Sets());
  // Fonts come with each UI reset, after the boot; the overlay draws in them.
  if (!app.diagFontPlace.empty())
    ReportUndeclaredTextStyle(app.uiManager->Renderer(),
                              {"Boot", [&app] { return "BootInit at " + app.diagFontPlace; }, app.diagFontNum,
                               "diagFontNum", app.diagFontColor, "diagFontColor",
                               "the diagnostics overlay shows no text"});
}

void CleanUpEngine(CEngineApp& app) {
  for (const char* line : {" ", " ", " ", "*************************", "**    Begin CleanUp    **",
                           "*************************", " ", " ", " "})
    WriteDebugLog(line);
  app.gameFlow.focus = GAMEFLOW::FOCUS_LOST;
  // Streams, cursor images and movies are let go first, so that what ReportUnreleased finds later
  // was not merely waiting for them.
  app.stack->Clear(true);
  app.cursor->ReleaseImages();
  app.movies->DeleteAll();
  // These values can change during play, so they are read from their managers, before the sound
  // system is closed and the device released.
  LiveSettings live = LiveSettingsFrom(app.settings);
  for (int group = 0; group < 3; ++group) live.groupVolumes[group] = app.sound->GroupVolume(group);
  live.closedCaptioning = app.captions->Value();
  live.fontScale = app.uiManager->EngineHandler().FontScale();
  live.backgroundColor = app.d3d9->ClearColor();
  WriteIniSettings(app.settings, live);
  app.sound->CloseSoundSystem();
  // Needs the device's surface list, hence before ReleaseDevice.
  Surface::ReportUnreleased(*app.d3d9->Surfaces());
  app.d3d9->ReleaseDevice();
}

void LoseFocus(CEngineApp& app) {
  // The mouse is confined only in full screen. The window checks let this run without a main
  // window, as in the tests.
  if (!app.settings.windowed && app.mainFrame && app.mainFrame->HasWindow()) app.mainFrame->Window().ReleaseMouse();
  // A key let go while another window has the focus would otherwise seem held on return.
  app.input->ReleaseAllKeys();
  app.cursor->UpdateFromMouse();
  // Pausing the stack also stops the engine clock, so the time away is not added to the game.
  app.stack->SetPaused(true);
  app.sound->PauseAllSound();
  app.movies->HoldSound();
}

void RegainFocus(CEngineApp& app) {
  app.sound->UnpauseAllSound();
  if (!app.settings.windowed && app.mainFrame && app.mainFrame->HasWindow())
    app.mainFrame->Window().ConfineMouse(app.d3d9->GameRect());
  GAMEFLOW& flow = app.gameFlow;
  // The stack is still paused here. Leaving REGAIN_FOCUS in lastState is what makes the next
  // UpdateMainState unpause it.
  flow.lastState = flow.MinGameState;
  flow.MinGameState = flow.returnState;
  WriteDebugLog(Format("RegainFocus(), LOST->REGAINED FOCUS - going to previously active MINOR GAME STATE %d ...",
             flow.MinGameState));
}
