#include "shell/engine_app.h"

#include <lua.hpp>

#include "base/errors.h"
#include "platform/audio/file/file_output.h"
#include "platform/audio/null/null_output.h"
#include "platform/audio/sdl/sdl_output.h"
#include "platform/os/codepage.h"
#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"
#include "platform/os/single_instance.h"
#include "qvui/panels/panel_kinds.h"
#include "qvui/panels/panel_script.h"
#include "save/save_script.h"
#include "scene/log_script.h"
#include "scene/objects/draw_script.h"
#include "scene/ref_file.h"
#include "scene/scripted_context.h"
#include "scene/values/color_script.h"
#include "scene/values/key.h"
#include "scene/values/matrix.h"
#include "scene/values/path_script.h"
#include "scene/values/point_script.h"
#include "scene/values/quaternion.h"
#include "scene/values/rect_script.h"
#include "scene/values/vector.h"
#include "scene/viewport_script.h"
#include "scene/z_script.h"
#include "script/script_state.h"
#include "script/window_init.h"
#include "shell/app_context_host.h"
#include "shell/app_game_host.h"
#include "shell/app_load_save_host.h"
#include "shell/app_player_host.h"
#include "shell/app_stack_host.h"
#include "shell/app_ui_host.h"
#include "shell/command_line.h"
#include "shell/game_flow.h"
#include "shell/main_window.h"
#include "sound/sound_script.h"
#include "state/autotext_script.h"
#include "state/player_script.h"
#include "ui/ui_script.h"

namespace {

// How long a second instance waits for the first one's answer.
constexpr int kActivateTimeoutMs = 200;
// While no frame may run the loop sleeps in the message wait, waking this
// often to answer other instances.
constexpr int32_t kIdleWaitMs = 50;

}  // namespace

// The build gives the version; a part that does not fit in 16 bits does not compile.
CEngineApp::CEngineApp() : fileVersion{QV_FILE_VERSION} {}

CEngineApp::~CEngineApp() {
  // Whatever ExitInstance did not delete (a run without it, as in tests)
  // still goes in its order.
  mainFrame.reset();
  for (auto& object : scriptObjects) object.reset();
  DeleteManagers();
}

bool CEngineApp::InitInstance(const std::vector<std::string>& arguments) {
  // A program location set beforehand (a test running the sample game) is kept.
  if (settings.program.folder.empty()) settings.program = ProgramLocation::Current();
  // The renderer's libraries are linked in: there is nothing to install first.
  CreateManagers();
  CreateGlobalScriptObjects();
  LoadTitleScript();
  // No parental controls exist here to deny the program.
  if (!InitMainWindow()) return false;
  bool started = InitEngine(*this);
  if (started && !CreateGameWindow()) {
    platform::ShowMessageBox(title, "Unable to create window " + title, platform::MessageBoxIcon::Error);
    started = false;
  }
  if (!started) {
    mainFrame.reset();
    failed_ = true;
    return false;
  }
  ReadCommandLine(arguments);
  return true;
}

void CEngineApp::CreateManagers() {
  // Objects with a save chunk of their own register with the save/load
  // manager as they are made, and saves visit them in this order.
  firstRegistry = std::make_unique<D3D9::SurfaceCache>();
  secondRegistry = std::make_unique<RefFile::Cache>();
  d3d9 = std::make_unique<D3D9>();
  loadSave = std::make_unique<CLoadSave>(MakeAppLoadSaveHost(*this));
  uiManager = MakeAppUIManager(*this);
  dialogHost = std::make_unique<AppDialogHost>(*this);
  stack = std::make_unique<Stack>(std::make_unique<Scene::ScriptedContextFactory>(MakeAppContextHost(*this)),
                                  loadSave.get(), MakeAppStackHost(*this));
  movies = std::make_unique<CMovieProcessor>(settings, d3d9->Surfaces());
  viewport = std::make_unique<Viewport>(*d3d9);
  stack->SetViewport(viewport.get());
  mouse = std::make_unique<MouseState>();
  input = std::make_unique<InputState>(*this, *stack);
  std::unique_ptr<platform::audio::Output> output;
  if (silentSound_) output = std::make_unique<platform::audio::NullOutput>();
  else if (!soundRecording_.empty()) output = platform::audio::CreateFileOutput(soundRecording_);
  else output = platform::audio::CreateSdlOutput();
  directSound = std::make_unique<CDirectSound>(std::move(output));
  // Movie sound goes through the engine's sound device, at the effects volume.
  sound = std::make_unique<CSound>(*directSound, settings, [this](int group, float volume) {
    if (group == CSound::kEffects && movies) movies->SetGroupVolume(volume);
  });
  movies->SetSoundDevice({&directSound->Mixer(), CDirectSound::kFirstMovieVoice, CDirectSound::kMovieVoices});
  loopingSounds = std::make_unique<LoopingSounds>(loadSave.get(), *sound);
  cif = std::make_unique<Cif>();
  cif->SetChunkSource(&loadSave->GameStore());  // the archive tree "LOADSAVE"
  // The cursor works with the input state and the archive, so it comes after
  // them; it keeps no save chunk, so the savables' order is the same.
  cursor = std::make_unique<CCursor>(*stack, *viewport, *mouse, *input, *cif, [this](const UI::ActionContext& action) {
    if (uiManager) uiManager->TakeAction(action);
  });
  stack->SetCursorRenderer(cursor.get());
  // Captions go to the "CCText" panel and answers to their askers through
  // the UI manager.
  autotext = std::make_unique<CAutotext>(
      [this](UI::Action::Type type, const std::string& victim, double value, const std::string& text) {
        if (uiManager) uiManager->TakeAction(type, victim.c_str(), value, text.c_str());
      });
  captions = std::make_unique<CaptionSwitch>();
  players = std::make_unique<PlayerManager>(loadSave.get(), MakeAppPlayerHost(*this));
  // Controls are answered and told of watched variables through the UI manager.
  varTable = std::make_unique<CVarTable>(loadSave.get(), MakeAppActionSender(*this));
  strTable = std::make_unique<CStrTable>(loadSave.get());
  flags = std::make_unique<EngineFlags>(loadSave.get(), MakeAppActionSender(*this));
  ConnectAppUIReceivers(*this);
  cheatDialog = std::make_unique<CheatDialogController>(*uiManager, *stack, *flags, *varTable, gameFlow, *loadSave,
                                                        MakeAppCheatDialogHost(*this));
  console = std::make_unique<ConsoleController>(*uiManager);
}

void CEngineApp::DeleteManagers() {
  DisconnectAppUIReceivers(*this);
  flags.reset();
  cheatDialog.reset();
  console.reset();
  varTable.reset();
  strTable.reset();
  players.reset();
  captions.reset();
  autotext.reset();
  cif.reset();
  loopingSounds.reset();
  sound.reset();
  if (movies) movies->SetSoundDevice({});  // their voices are the device's
  directSound.reset();
  input.reset();
  if (stack) stack->SetCursorRenderer(nullptr);
  cursor.reset();
  mouse.reset();
  viewport.reset();
  // Scene objects may still hold reference pictures: they are forgotten with
  // the cache, which the scenes then no longer see.
  secondRegistry.reset();
  firstRegistry.reset();
  movies.reset();
  stack.reset();
  uiManager.reset();
  dialogHost.reset();
  loadSave.reset();
  d3d9.reset();
}

void CEngineApp::SetScriptObject(ScriptObjectSlot slot, std::unique_ptr<Lua::GlobalAPI> object) {
  scriptObjects[static_cast<size_t>(slot)] = std::move(object);
}

void CEngineApp::CreateGlobalScriptObjects() {
  // In this order; "Game" and "Player" come with the objects they serve.
  // "Flags", "VarTable", "StrTable", "Inventory" and "Cursor" are made by the
  // boot.
  SetScriptObject(ScriptObjectSlot::Z, std::make_unique<Lua::ZHelper>());
  SetScriptObject(ScriptObjectSlot::Rect, std::make_unique<Lua::RectHelper>());
  SetScriptObject(ScriptObjectSlot::Point, std::make_unique<Lua::PointHelper>());
  SetScriptObject(ScriptObjectSlot::SoundChannel, std::make_unique<Lua::SoundHelper>());
  SetScriptObject(ScriptObjectSlot::Color, std::make_unique<Lua::ColorHelper>());
  SetScriptObject(ScriptObjectSlot::Path, std::make_unique<Lua::PathHelper>());
  SetScriptObject(ScriptObjectSlot::Player, std::make_unique<Lua::CurPlayer>(*players, gameFlow));
  SetScriptObject(ScriptObjectSlot::Sound, std::make_unique<Lua::Sound>(*sound));
  SetScriptObject(ScriptObjectSlot::Save, std::make_unique<Lua::Save>(*loadSave, [this](const std::string& key) {
                    return autotext ? autotext->Lookup(key) : std::nullopt;
                  }));
  SetScriptObject(ScriptObjectSlot::Load, std::make_unique<Lua::Load>(*loadSave));
  SetScriptObject(ScriptObjectSlot::Game, std::make_unique<Lua::Game>(MakeAppGameHost(*this)));
  SetScriptObject(ScriptObjectSlot::Vector, std::make_unique<Lua::VectorHelper>());
  SetScriptObject(ScriptObjectSlot::Matrix, std::make_unique<Lua::MatrixHelper>());
  SetScriptObject(ScriptObjectSlot::Viewport, std::make_unique<Lua::Viewport>(*viewport));
  SetScriptObject(ScriptObjectSlot::Draw, std::make_unique<Lua::Draw>(*d3d9));
  SetScriptObject(ScriptObjectSlot::Key, std::make_unique<Lua::KeyHelper>());
  SetScriptObject(ScriptObjectSlot::Autotext, std::make_unique<Lua::Autotext>(*autotext));
  SetScriptObject(ScriptObjectSlot::Quaternion, std::make_unique<Lua::QuaternionHelper>());
  SetScriptObject(ScriptObjectSlot::Log, std::make_unique<Lua::Log>(MakeAppLogHost(*this)));
  SetScriptObject(ScriptObjectSlot::UI, std::make_unique<Lua::UIMgr>(*uiManager));
  SetScriptObject(ScriptObjectSlot::Partner, std::make_unique<Lua::Partner>());
  SetScriptObject(ScriptObjectSlot::Panel,
                  std::make_unique<UI::PanelHelper>(*uiManager, *dialogHost, UI::StandardPanelKinds()));
}

bool CEngineApp::LoadTitleScript() {
  // Until the settings are read, scripts and loose archive files are looked
  // for in the program's folder.
  settings.hdDrive.clear();
  settings.cifTreePath = settings.program.Directory();
  settings.externalCifFileChecking = 1;
  cif->SetLooseFiles({true, settings.hdDrive, settings.cifTreePath});
  Lua::State::Config config;
  config.archive = cif.get();
  config.drive = settings.hdDrive;
  config.archiveFolder = settings.cifTreePath;
  Lua::State::SetConfig(config);

  Lua::WindowInit windowInit("Riru");
  std::string loadError;
  lua_State* L = Lua::State::Create("", "Riru", &loadError);
  if (!L) FatalUnloadableFile("Riru", loadError);
  lua_close(L);
  title = windowInit.Title();
  return true;
}

bool CEngineApp::InitMainWindow() {
  instance_ = std::make_unique<platform::SingleInstance>(kInstanceGuid, platform::UserFolder(title));
  if (!instance_->IsFirst()) {
    // The first instance comes to the front; this one ends either way.
    instance_->AskFirstToComeForward(kActivateTimeoutMs);
    secondInstance = true;
    return false;
  }
  mainFrame = std::make_unique<CMainFrame>(*this);
  return true;
}

bool CEngineApp::CreateGameWindow() {
  if (mainFrame->HasWindow()) d3d9->SetDisplayRect(mainFrame->Window().DisplayRect());
  platform::IntRect fullScreen = settings.forcedRect;
  platform::IntRect rect = d3d9->SetGameRect(settings.windowed, settings.windowedRect, fullScreen);
  viewport->SetScreenRect(d3d9->GameRect());
  if (mainFrame->HasWindow()) {
    if (!mainFrame->Window().SetFullScreen(!settings.windowed, rect))
      ReportWarning("CEngineApp::CreateGameWindow", "The desktop refused to switch the window mode");
    return true;
  }
  std::string error;
  if (!mainFrame->Create(title, !settings.windowed, rect, error)) {
    WriteDebugLog("Window creation failed: " + error);
    return false;
  }
  mouse->SetDevice(&mainFrame->Window());
  d3d9->SetCursorConfiner([this](const platform::IntRect* area) {
    if (!mainFrame || !mainFrame->HasWindow()) return;
    if (area) mainFrame->Window().ConfineMouse(*area);
    else mainFrame->Window().ReleaseMouse();
  });
  return true;
}

void CEngineApp::SetWindowed(bool windowed) {
  bool hasWindow = mainFrame && mainFrame->HasWindow();
  if (hasWindow && settings.windowed) settings.windowedRect = GetWindowPlacement();
  settings.windowed = windowed;
  if (!hasWindow) return;
  d3d9->OnLostDevice();
  CreateGameWindow();
  d3d9->OnResetDevice(settings.windowed);
  FollowWindowSize();
  FollowPointer();
}

void CEngineApp::FollowWindowSize() {
  if (!mainFrame || !mainFrame->HasWindow()) return;
  const platform::IntRect client = mainFrame->Window().ClientRect();
  d3d9->FollowWindowSize({client.Width(), client.Height()});
}

void CEngineApp::FollowPointer() {
  if (!mainFrame || !mainFrame->HasWindow() || !mouse) return;
  // Put where it is, the pointer is also where the desktop layer last saw
  // it: a move it reports later from its own record is then the right one.
  if (std::optional<platform::IntPoint> pointer = mainFrame->Window().PointerInClient())
    mouse->SetCursorPosition(*pointer);
}

void CEngineApp::ApplyWindowMode(int32_t mode) {
  WindowSwitch request = ReadWindowModeSettings(settings, mode);
  if (request != WindowSwitch::None) SetWindowed(request == WindowSwitch::Windowed);
}

void CEngineApp::ReadCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  // Arguments come as UTF-8; the engine's text is code page 1252.
  std::string argument = platform::Utf8ToCp1252(arguments.front());
  WriteDebugLog("Raw save game name from command line: '" + argument + "'");
  // File names have no short forms here: the long form is the argument.
  WriteDebugLog("Long save game name from command line: '" + argument + "'");
  commandLineSaveName = SavedGameNameFromArgument(argument);
  WriteDebugLog("Command line saved game name: " + commandLineSaveName);
  // A folder is no save, whatever its name.
  if (platform::IsFolder(arguments.front())) {
    commandLineSaveError = "Saved game '" + argument + "' does not exist (it is a folder)";
  } else if (commandLineSaveName.empty()) {
    // A name without an extension names no save; the game starts anew, but
    // the player who meant a save is told why it was not loaded.
    const std::string notice = "No saved game loaded: '" + argument +
                               "' is not a saved game's file name (a save is named by its file, such as 'My Save.sav'); "
                               "starting a new game";
    WriteDebugLog(notice);
    platform::PrintErrorLine(notice);
  }
}

platform::IntRect CEngineApp::GetWindowPlacement() const {
  if (!mainFrame || !mainFrame->HasWindow()) return {};
  return mainFrame->Window().PlacementOnScreen();
}

bool CEngineApp::CanRunFrame() const {
  return gameFlow.focus == GAMEFLOW::FOCUS_RECEIVED && gameFlow.MinGameState != GAMEFLOW::STATE_NONE;
}

void CEngineApp::AnswerOtherInstances() {
  if (!instance_ || instance_->TakeComeForwardRequests() == 0) return;
  WriteDebugLog("Another instance asked this one to come forward");
  if (mainFrame && mainFrame->HasWindow()) mainFrame->Window().BringToFront();
}

int CEngineApp::Run() {
  for (;;) {
    mainFrame->PumpMessages(0);
    // No frame runs without the focus: wait for messages instead.
    while (!quitRequested_ && !CanRunFrame()) {
      AnswerOtherInstances();
      mainFrame->PumpMessages(kIdleWaitMs);
    }
    if (quitRequested_) return ExitInstance();
    AnswerOtherInstances();

    bool running = gameFlow.MinGameState == GAMEFLOW::MAIN;
    if (!PrimaryGameLoop(*this)) {
      failed_ = true;
      return ExitInstance();
    }
    if (!running) continue;
    ++runningFrames_;
    if (frameObserver_) frameObserver_(runningFrames_);
    if (frameLimit_ != 0 && runningFrames_ == frameLimit_) {
      WriteDebugLog(Format("Quitting after %u running frames", runningFrames_));
      PostQuit();
    }
  }
}

int CEngineApp::ExitInstance() {
  if (secondInstance) return 0;
  if (mainFrame && mainFrame->HasWindow() && settings.windowed) settings.windowedRect = GetWindowPlacement();
  if (stack) CleanUpEngine(*this);
  for (auto& object : scriptObjects) object.reset();
  if (mouse) mouse->SetDevice(nullptr);
  mainFrame.reset();
  // The attic is the last file written; one that cannot be is a failed exit.
  if (loadSave && !loadSave->WriteChangedAttic()) failed_ = true;
  WriteDebugLog("Exit Memory Status:");
  WriteDebugLog("ExitInstance(), good exit...");
  ErrorReporting::CloseLog();
  DeleteManagers();
  return failed_ ? 1 : 0;
}

bool CEngineApp::IsRunning() const { return gameFlow.MinGameState == GAMEFLOW::MAIN; }
bool CEngineApp::IsStackPaused() const { return stack && stack->IsPaused(); }
std::string CEngineApp::MainStreamScene() const {
  return stack ? stack->GetSceneName(Stack::kMainStream) : std::string();
}
bool CEngineApp::IsCheatDialogOpen() const { return cheatDialog && cheatDialog->IsOpen(); }
void CEngineApp::CloseCheatDialog() { cheatDialog->Close(); }
void CEngineApp::OpenLoadDialog() { cheatDialog->OpenLoader(); }
void CEngineApp::RefreshCurrentPlayer() {
  // The debug key loads the current player's data and UI again.
  if (players && !players->CurrentName().empty()) players->SetCurrentPlayer(players->CurrentName(), false, true);
}
