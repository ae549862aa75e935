#pragma once
// The application object: the owner of everything the engine program runs.
// It starts the game (title script, settings, archive, boot scripts, window),
// runs the message loop that drives the frame step of the game flow, and
// cleans up in a fixed order at exit. One exists while the program runs; the
// rest of the engine reaches the managers through its slots.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/cif.h"
#include "base/game_flow_record.h"
#include "base/settings.h"
#include "input/input_host.h"
#include "input/input_state.h"
#include "input/mouse_state.h"
#include "platform/os/rect.h"
#include "qvui/lua/lua_api.h"
#include "render/d3d9.h"
#include "render/movie_processor.h"
#include "render/viewport.h"
#include "save/load_save.h"
#include "scene/ref_file.h"
#include "scene/stack.h"
#include "scene/summary_shared.h"
#include "shell/app_dialog_host.h"
#include "sound/direct_sound.h"
#include "sound/looping_sounds.h"
#include "sound/sound.h"
#include "state/autotext.h"
#include "state/console_controller.h"
#include "state/cursor.h"
#include "state/engine_flags.h"
#include "state/player.h"
#include "state/str_table.h"
#include "state/var_table.h"
#include "ui/cheat_dialog.h"
#include "ui/ui_manager.h"

namespace platform {
class SingleInstance;
}
class CMainFrame;

// The slots of the global script objects. Deleted in this order at exit.
enum class ScriptObjectSlot {
  Z, Rect, Point, Cursor, Inventory, Flags, SoundChannel, Color, Path, VarTable, StrTable, Game, Player,
  Sound, Save, Load, Vector, Matrix, Viewport, Draw, Key, Autotext, Quaternion, Log, UI, Partner, Panel,
  Count
};

class CEngineApp final : public InputHost {
 public:
  // With the player's folder, the name of the lock that keeps one instance per player.
  static constexpr const char* kInstanceGuid = "{3651C1C9-B047-481f-8469-B8C3EDF4D656}";

  CEngineApp();
  ~CEngineApp() override;
  CEngineApp(const CEngineApp&) = delete;
  CEngineApp& operator=(const CEngineApp&) = delete;

  // Start-up; `arguments` are the command line's arguments after the
  // program. True when the window exists and the frame loop may run; when
  // false the caller ends with ExitInstance.
  bool InitInstance(const std::vector<std::string>& arguments);
  // The message loop with the frame step, until the program is asked to
  // quit or the boot fails; answers ExitInstance's exit code.
  int Run();
  // Clean-up in a fixed order (nothing for a second instance); answers the
  // process's exit code: 0, or 1 after a failed start or boot.
  int ExitInstance();

  bool LoadTitleScript();
  // The single-instance check and the main-window object; false for a second
  // instance, which has asked the first one to come to the front.
  bool InitMainWindow();
  // Creates the window for the current window mode, or switches the existing one.
  bool CreateGameWindow();
  // Switches between windowed and full screen (renderer lost and reset).
  void SetWindowed(bool windowed);
  // The frame takes the size the window really has, asked of the platform
  // (after a switch, and whenever the desktop changes it).
  void FollowWindowSize();
  // The mouse state takes the pointer's place in the client area, which a
  // switch or the desktop moved under a pointer that stayed still (no move
  // message tells it).
  void FollowPointer();
  // Reads the video keys for `mode` and switches to what it asks for.
  void ApplyWindowMode(int32_t mode);
  void ReadCommandLine(const std::vector<std::string>& arguments);
  // Where the window is, as the windowed-mode rectangle keeps it (the
  // client area's size at the frame's corner, platform::Window); empty
  // without a window.
  platform::IntRect GetWindowPlacement() const;

  // Ends the loop after the current pass, through the normal exit.
  void PostQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // Posts the quit once `frames` running frames have run; 0 never.
  void QuitAfterRunningFrames(uint32_t frames) { frameLimit_ = frames; }
  // Called after each running frame with its number, counted from 1.
  void ObserveRunningFrames(std::function<void(uint32_t frame)> observer) { frameObserver_ = std::move(observer); }
  // Before InitInstance: the sound goes to a raw recording at `path`, kept
  // at the wall clock's pace, instead of to the SDL device.
  void RecordSoundTo(std::string path) { soundRecording_ = std::move(path); }
  // Before CreateManagers: the sound goes to an output that never plays
  // (a game run without a sound device, as the script fuzzer's).
  void SilenceSound() { silentSound_ = true; }

  // InputHost: what the debug keys ask of the engine.
  bool IsRunning() const override;
  bool IsStackPaused() const override;
  std::string MainStreamScene() const override;
  bool IsCheatDialogOpen() const override;
  void CloseCheatDialog() override;
  void OpenLoadDialog() override;
  void RefreshCurrentPlayer() override;
  int32_t WindowMode() const override { return settings.windowMode; }
  void SetWindowMode(int32_t mode) override { ApplyWindowMode(mode); }
  void Quit() override { PostQuit(); }

  // The game-flow record.
  GAMEFLOW gameFlow;
  // Boot values: the title from the title script; the rest from "BootInit".
  std::string title;
  double secondsPerGameMinute = 0;
  int32_t diagFontNum = 0;
  int32_t diagFontColor = 0;
  // Where the boot script set the two, for its warnings; empty before the boot.
  std::string diagFontPlace;
  std::vector<std::string> includeFiles;
  // The settings file's values, the program's location, the window mode,
  // the windowed flag and the window rectangles.
  Settings settings;
  // The program's file version: major, minor, build, revision.
  std::array<uint16_t, 4> fileVersion{};

  // Manager slots, in slot order. The stand-ins are replaced as the real
  // managers are built.
  std::unique_ptr<D3D9> d3d9;
  std::unique_ptr<UIManager> uiManager;
  // What the panels take from the application; it outlives them.
  std::unique_ptr<AppDialogHost> dialogHost;
  std::unique_ptr<CMovieProcessor> movies;
  std::unique_ptr<CheatDialogController> cheatDialog;
  std::unique_ptr<CLoadSave> loadSave;
  std::unique_ptr<Stack> stack;
  std::unique_ptr<Viewport> viewport;
  std::unique_ptr<MouseState> mouse;
  std::unique_ptr<CCursor> cursor;
  std::unique_ptr<InputState> input;
  std::unique_ptr<CSound> sound;
  std::unique_ptr<LoopingSounds> loopingSounds;  // kept in each save
  std::unique_ptr<CDirectSound> directSound;
  std::unique_ptr<Cif> cif;
  std::unique_ptr<CAutotext> autotext;
  // The captions switch, from the settings; its value is written back at exit.
  std::unique_ptr<CaptionSwitch> captions;
  std::unique_ptr<PlayerManager> players;
  std::unique_ptr<CVarTable> varTable;
  std::unique_ptr<CStrTable> strTable;
  std::unique_ptr<EngineFlags> flags;
  std::unique_ptr<ConsoleController> console;
  // The shared registries lent to the renderer: surfaces, reference bitmaps.
  std::unique_ptr<D3D9::SurfaceCache> firstRegistry;
  std::unique_ptr<RefFile::Cache> secondRegistry;
  // What every scene's Summary shares: the node rectangles and the facade.
  SummaryShared summaries;

  std::array<std::unique_ptr<Lua::GlobalAPI>, static_cast<size_t>(ScriptObjectSlot::Count)> scriptObjects;
  void SetScriptObject(ScriptObjectSlot slot, std::unique_ptr<Lua::GlobalAPI> object);

  // Every manager in its order (start-up does this first; tests of the
  // frame step too).
  void CreateManagers();
  // The global script objects every state sees (start-up does this after
  // CreateManagers; so does a game run without a window).
  void CreateGlobalScriptObjects();

  // The saved game to load after the boot; empty when none.
  std::string commandLineSaveName;
  // Why the saved game named on the command line cannot be loaded, when that
  // is known before the saved-games folder is looked in.
  std::string commandLineSaveError;
  bool secondInstance = false;
  // The main window; null before InitMainWindow and after the exit.
  std::unique_ptr<CMainFrame> mainFrame;

 private:
  void DeleteManagers();
  // Answers the requests of instances started since the last pass.
  void AnswerOtherInstances();
  // True when the frame step may run: the window has the focus and the game a state.
  bool CanRunFrame() const;

  std::unique_ptr<platform::SingleInstance> instance_;
  bool quitRequested_ = false;
  bool failed_ = false;
  uint32_t frameLimit_ = 0;
  std::string soundRecording_;
  bool silentSound_ = false;
  uint32_t runningFrames_ = 0;
  std::function<void(uint32_t)> frameObserver_;
};
