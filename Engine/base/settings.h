#pragma once
// The engine's machine-level settings: one INI file, section "Velmira Data".
// The file shipped beside the program is copied on first start into the
// player's folder; from then on that copy is read at start and the values a
// player can change are written back to it at exit.
//
// Paths in the file are written for Windows ("D:\Data\Ciftree\"). They are
// joined the way the file expects and then made into paths here: '\' becomes
// '/' and drive letters are dropped, so a "drive" is normally empty.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/rect.h"

namespace platform {
class ProfileFile;
}

inline constexpr const char kSettingsSection[] = "Velmira Data";

// The running program: its folder and name give the settings' defaults.
struct ProgramLocation {
  std::string folder;  // without a trailing '/'
  std::string name;    // file name without extension ("game")

  static ProgramLocation Current();
  // The folder with a trailing '/': the default data folder.
  std::string Directory() const;
  // The settings file beside the program: folder + name + ".INI", found
  // without regard to case.
  std::string DefaultIniPath() const;
};

// The switch a window mode asks for.
enum class WindowSwitch { None, Windowed, FullScreen };

struct Settings {
  ProgramLocation program;
  std::string iniPath;
  // The player's folder for saved games (and the settings copy); when empty
  // at read time it comes from "LoadSavePath".
  std::string savedGamesFolder;
  // True once the file was read; nothing is written back before that.
  bool iniRead = false;

  // Drives as the file names them, made into paths ("D:" becomes empty).
  std::string cdDrive, hdDrive;
  // Folders, each a path; the directories keep the file's trailing '/'.
  std::string idPath;
  std::string cifTreePath;  // scripts and archive trees
  std::string hdVideoPath, cdVideoPath;
  std::string hdSoundPath, cdSoundPath;

  int16_t debugOutput = 0;
  bool autoSave = true;
  int16_t runEntirelyFromCDDrive = 0;
  int32_t externalCifFileChecking = 0;
  int32_t cifTreeAndFilesOnCD = 0;
  int32_t closedCaptioning = 1;
  int32_t maxTextureDimension = 0;  // 0: no limit; else a power of two, at least 256

  // Voice, music and effects group volumes in percent.
  uint16_t groupVolumes[3] = {50, 50, 50};
  uint32_t backgroundColor = 0xFF000000;  // ARGB
  bool swapLeftAndRightSoundChannels = false;
  int32_t clockFormat = 12;  // 12 or 24

  std::string keyboard = "00000409";
  std::string locale = "enu";
  // What the C library answered for `locale`; "C" when it does not know it.
  std::string runtimeLocale = "C";
  int32_t codePage = 1252;
  int32_t charSet = 0;
  uint32_t fontScale = 1000;  // thousandths of the normal font size
  // The font scales the settings file may ask for: a tenth to ten times the
  // normal size. Outside, the normal size is used and a warning says why.
  static constexpr uint32_t kMinFontScale = 100, kMaxFontScale = 10000;

  // Window: 1 windowed, 2 full screen, 0 none chosen.
  int32_t windowMode = 0;
  // The windowed flag the window mode asks for; the window is made with it.
  bool windowed = false;
  bool verticalSync = true;
  platform::IntRect windowedRect{-1, -1, -1, -1};
  platform::IntRect forcedRect{-1, -1, -1, -1};
  int32_t stretchMode = -1;
  int32_t adapterNum = 0;
  int32_t forceWidth = 800, forceHeight = 600;

  // The value the UI's "Engine_Font" receiver is sent (1250 gives 125.0).
  double FontScaleUiValue() const { return fontScale / 10.0; }
};

// The values written back at exit, as the live objects hold them.
struct LiveSettings {
  int32_t closedCaptioning = 1;
  uint32_t backgroundColor = 0xFF000000;
  double groupVolumes[3] = {0.5, 0.5, 0.5};  // fractions, 1.0 = full
  int32_t windowMode = 0;
  platform::IntRect windowedRect{100, 100, 900, 700};
  double fontScale = 1.0;  // the UI's font scale, 1.0 = normal
};
// The live values as just read from the file.
LiveSettings LiveSettingsFrom(const Settings& settings);

// Chooses the file to read: the copy in the player's folder for `title`
// (made on first start), else the file beside the program, in which case the
// saved-games folder is cleared so that "LoadSavePath" gives it.
void SelectIniPath(Settings& settings, const std::string& title);
// Makes `userFolder` (it becomes the saved-games folder) and answers the path
// of the settings copy in it, copying the program's file there when there is
// none yet. Empty when the copy cannot be made.
std::string CopyIniToUserFolder(Settings& settings, const std::string& userFolder);

// Reads every setting from settings.iniPath. False, after the message
// "ERROR - incorrect path to INI file - <path>", when it cannot be read.
bool ReadIniSettings(Settings& settings);
// The same from a file already read: missing keys take their defaults.
void ApplyIniSettings(Settings& settings, const platform::ProfileFile& file);

// A folder key: its value as written when it differs from `defaultDir`,
// else the data folder joined with `defaultDir`. Answered as a path.
std::string ReadIniPath(const Settings& settings, const platform::ProfileFile& file, const char* key,
                        std::string_view defaultDir);
// The join of a folder key's default with the data folder: one separator
// between them, however many the two sides bring ('\' and '/' alike).
std::string JoinIniPath(std::string_view idPath, std::string_view directory);

// Where a file kept in a hard-disk folder and a CD folder was looked for, for
// messages: "'<hd>'", or "'<hd>' and '<cd>'" when they differ.
std::string DescribeHdAndCdFolders(const std::string& hdFolder, const std::string& cdFolder);

// Reads the keys a window mode depends on (vertical sync, windowed-mode
// position, stretch mode, adapter, forced size), makes `mode` the window mode
// and answers the switch it asks for. The second form reads settings.iniPath
// anew, as each window-mode change does; a file that cannot be read gives
// the defaults.
WindowSwitch ReadWindowModeSettings(Settings& settings, const platform::ProfileFile& file, int32_t mode);
WindowSwitch ReadWindowModeSettings(Settings& settings, int32_t mode);

// Writes the changeable values back to settings.iniPath, keeping the rest of
// the file. Only after a successful read; a file that cannot be written is
// reported as a warning and answered false.
bool WriteIniSettings(const Settings& settings, const LiveSettings& live);
// The same into a file already read.
void StoreIniSettings(platform::ProfileFile& file, const LiveSettings& live);

// 0 (no limit) unless a power of two; a power of two below 256 becomes 256.
int32_t NormalizeMaxTextureDimension(int32_t value);

// Sets the C library's locale to `name` when the system knows that name,
// keeping LC_NUMERIC "C" so that numbers never change form. Answers the
// locale in effect for all categories.
std::string ApplyRuntimeLocale(const std::string& name);
