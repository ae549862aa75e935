/*
 * Chooses the INI file, reads it into Settings and writes the live values back. SelectIniPath has
 * to come first, because ReadIniSettings loads the path it chose and hands the file to
 * ApplyIniSettings. LiveSettingsFrom turns stored whole numbers into fractions, and
 * StoreIniSettings turns them back. WriteIniSettings does nothing until a read has succeeded, so
 * values that never came from the file cannot replace the player's.
 */
#include "base/settings.h"

#include <locale.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>

#include "base/design_size.h"
#include "base/errors.h"
#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"
#include "platform/os/profile.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A drive is read into three bytes: at most a letter and a colon.
std::string ReadDrive(const platform::ProfileFile& file, const char* key) {
  // A longer value is cut: "C:\Games" gives "C:".
  std::string value = file.GetString(kSettingsSection, key, "");
  return platform::NormalizePath(std::string_view(value).substr(0, 2));
}

// Round to the nearest integer so that a value read, turned into a fraction
// and written back comes out as it went in; anything out of range is clamped.
int32_t RoundToInt32(double value) {
  // Tested first because fmin and fmax ignore a NaN operand and would turn it into 2147483647.
  if (std::isnan(value)) return 0;
  // 0.29 * 100.0 comes out just below 29, so plain truncation would write a volume of 29 back as
  // 28.
  return static_cast<int32_t>(std::lround(std::fmax(std::fmin(value, 2147483647.0), -2147483648.0)));
}

// A title that is no single folder name gets no player's folder.
bool UsableAsFolderName(const std::string& title) {
  // A title such as ".." or "a/b" would put the folder somewhere other than directly under the
  // place meant for it.
  return !title.empty() && title != "." && title != ".." && title.find_first_of("/\\") == std::string::npos;
}

}  // namespace

ProgramLocation ProgramLocation::Current() { return {platform::ProgramFolder(), platform::ProgramName()}; }

std::string ProgramLocation::Directory() const {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

std::string ProgramLocation::DefaultIniPath() const { return platform::ResolvePath(Directory() + name + ".INI"); }

LiveSettings LiveSettingsFrom(const Settings& settings) {
  LiveSettings live;
  live.closedCaptioning = settings.closedCaptioning;
  live.backgroundColor = settings.backgroundColor;
  // Volumes are stored as percentages: 50 becomes 0.5.
  for (int i = 0; i < 3; ++i) live.groupVolumes[i] = settings.groupVolumes[i] / 100.0;
  live.windowMode = settings.windowMode;
  live.windowedRect = settings.windowedRect;
  live.fontScale = settings.FontScaleUiValue() / 100.0;
  return live;
}

// Starts from the INI file beside the program and moves to the player's copy only if there is one
// to use. On failure savedGamesFolder is cleared again, because CopyIniToUserFolder sets it before
// it knows the outcome; left empty, it is filled from LoadSavePath later.
void SelectIniPath(Settings& settings, const std::string& title) {
  settings.iniPath = settings.program.DefaultIniPath();
  std::string copy;
  if (UsableAsFolderName(title)) copy = CopyIniToUserFolder(settings, platform::UserFolder(title));
  if (!copy.empty()) settings.iniPath = copy;
  else settings.savedGamesFolder.clear();
}

// Returns the path of the player's copy, or an empty string when there is none to use. An existing
// readable copy is returned untouched, so the shipped file is copied only the first time and the
// player's settings survive.
std::string CopyIniToUserFolder(Settings& settings, const std::string& userFolder) {
  platform::MakeFolders(userFolder);  // when it cannot be made, the copy below fails
  settings.savedGamesFolder = userFolder;
  std::string path = platform::ResolvePath(userFolder + "/" + settings.program.name + ".INI");
  if (platform::IsReadableFile(path)) return path;
  // A copy that exists but cannot be read is the player's: leave it alone.
  if (platform::IsRegularFile(path)) return {};
  std::string data;
  if (!platform::ReadWholeFile(settings.program.DefaultIniPath(), data)) return {};
  // A new file: writable by the player even when the shipped one is not.
  return platform::ReplaceFileAtomically(path, data) ? path : std::string();
}

bool ReadIniSettings(Settings& settings) {
  platform::ProfileFile file;
  if (!file.Load(settings.iniPath)) {
    platform::ShowMessageBox(settings.program.name,
                             Format("ERROR - incorrect path to INI file - %s", settings.iniPath.c_str()) +
                                 (file.LoadError().empty() ? "" : ": " + file.LoadError()),
                             platform::MessageBoxIcon::Error);
    return false;
  }
  ApplyIniSettings(settings, file);
  // Set only after a successful load; WriteIniSettings checks it before touching the file.
  settings.iniRead = true;
  return true;
}

// The order matters: the drives and idPath are read before the folders built from them. Missing
// keys take the fallback given at each call.
void ApplyIniSettings(Settings& s, const platform::ProfileFile& file) {
  auto getInt = [&](const char* key, int32_t fallback) { return file.GetInt(kSettingsSection, key, fallback); };

  s.cdDrive = ReadDrive(file, "CDDrive");
  s.hdDrive = ReadDrive(file, "HDDrive");

  // With the program in /opt/game, "\..\Data" becomes "/opt/game/.\..\Data" before it is
  // normalised. A value that starts with a separator but not with ".." is left as it is.
  std::string idPath = file.GetString(kSettingsSection, "IDPath", s.program.Directory());
  // "\..\Data": relative to the program's folder.
  if (idPath.size() >= 3 && IsSeparator(idPath[0]) && idPath[1] == '.' && idPath[2] == '.')
    idPath = s.program.Directory() + "." + idPath;
  s.idPath = platform::NormalizePath(idPath);

  s.cifTreePath = ReadIniPath(s, file, "CifTreePath", "\\Ciftree\\");
  s.hdVideoPath = ReadIniPath(s, file, "HDVideoPath", "\\Video\\");
  s.cdVideoPath = ReadIniPath(s, file, "CDVideoPath", "\\Video\\");
  s.hdSoundPath = ReadIniPath(s, file, "HDSoundPath", "\\Sound\\");
  s.cdSoundPath = ReadIniPath(s, file, "CDSoundPath", "\\Sound\\");
  // A folder already set by CopyIniToUserFolder wins; LoadSavePath counts only when that step was
  // skipped or failed.
  if (s.savedGamesFolder.empty()) s.savedGamesFolder = s.hdDrive + ReadIniPath(s, file, "LoadSavePath", "Save");

  s.debugOutput = static_cast<int16_t>(getInt("DebugOutput", 0));
  ErrorReporting::SetDebugOutput(s.debugOutput != 0);
  s.autoSave = getInt("AutoSave", 1) != 0;
  s.runEntirelyFromCDDrive = static_cast<int16_t>(getInt("RunEntirelyFromCDDrive", 0));

  WindowSwitch request = ReadWindowModeSettings(s, file, getInt("WindowMode", 2));
  // A WindowMode other than 1 or 2 requests no switch, so windowed keeps its previous value.
  if (request != WindowSwitch::None) s.windowed = request == WindowSwitch::Windowed;

  s.externalCifFileChecking = getInt("ExternalCifFileChecking", 0);
  s.cifTreeAndFilesOnCD = getInt("CifTreeAndFilesOnCD", 0);
  s.closedCaptioning = getInt("ClosedCaptioning", 1);
  s.maxTextureDimension = NormalizeMaxTextureDimension(getInt("MaxTextureDimension", s.maxTextureDimension));

  // The order gives the index into groupVolumes and must match the list in StoreIniSettings, or
  // volumes would swap places on saving.
  const char* volumeKeys[3] = {"VoiceMasterVolume", "MusicMasterVolume", "SpecialEffectsMasterVolume"};
  for (int i = 0; i < 3; ++i)
    s.groupVolumes[i] = static_cast<uint16_t>(file.GetUnsigned(kSettingsSection, volumeKeys[i], 50));
  s.backgroundColor = file.GetUnsigned(kSettingsSection, "BackgroundColor", 0xFF000000u);
  s.swapLeftAndRightSoundChannels = getInt("SwapLeftAndRightSoundChannels", 0) != 0;
  // Anything but 24 falls back to the 12-hour clock.
  s.clockFormat = getInt("ClockFormat", 12) == 24 ? 24 : 12;

  s.keyboard = file.GetString(kSettingsSection, "Keyboard", "00000409");
  s.locale = file.GetString(kSettingsSection, "Locale", "enu");
  s.codePage = getInt("CodePage", 1252);
  s.charSet = getInt("CharSet", 0);
  // Keeps the locale really in effect, which differs from s.locale when the system does not accept
  // that name.
  s.runtimeLocale = ApplyRuntimeLocale(s.locale);
  s.fontScale = file.GetUnsigned(kSettingsSection, "FontScale", 1000);
  if (s.fontScale < Settings::kMinFontScale || s.fontScale > Settings::kMaxFontScale) {
    // "FontScale=1" would make text a thousandth of its size: 0 pixels.
    ReportWarning("ReadIniSettings",
                  Format("FontScale=%s in %s is outside %u to %u (thousandths of the normal text size): text keeps "
                         "its normal size (FontScale=1000)",
                         file.GetString(kSettingsSection, "FontScale", "").c_str(), file.Path().c_str(),
                         Settings::kMinFontScale, Settings::kMaxFontScale));
    s.fontScale = 1000;
  }
}

// Joins the two with a separator between them, whichever side supplies it: "/data" and "Save" give
// "/data\Save", while "/data/" and "\Video\" give "/data\Video\". When both sides have one, all
// those ending idPath are dropped and the directory's own is kept.
std::string JoinIniPath(std::string_view idPath, std::string_view directory) {
  bool idEnds = !idPath.empty() && IsSeparator(idPath.back());
  bool dirBegins = !directory.empty() && IsSeparator(directory.front());
  if (idEnds && dirBegins) {
    while (!idPath.empty() && IsSeparator(idPath.back())) idPath.remove_suffix(1);
  }
  std::string out(idPath);
  if (!idEnds && !dirBegins) out += '\\';
  out += directory;
  return out;
}

std::string ReadIniPath(const Settings& settings, const platform::ProfileFile& file, const char* key,
                        std::string_view defaultDir) {
  // A key that spells out exactly the default is treated like a missing one, so "\Video\" in the
  // file also lands under idPath.
  std::string value = file.GetString(kSettingsSection, key, defaultDir);
  // Only the default itself is taken relative to the data folder.
  if (value != defaultDir) return platform::NormalizePath(value);
  return platform::NormalizePath(JoinIniPath(settings.idPath, defaultDir));
}

// Fills the window fields from the file but takes the mode as an argument, so a caller can ask for
// one that differs from the stored key. The answer says which switch the mode calls for; making it
// is left to the caller.
WindowSwitch ReadWindowModeSettings(Settings& s, const platform::ProfileFile& file, int32_t mode) {
  auto getInt = [&](const char* key, int32_t fallback) { return file.GetInt(kSettingsSection, key, fallback); };
  s.verticalSync = getInt("VerticalSync", 1) != 0;
  int32_t x = getInt("WindowedModeX", 100);
  int32_t y = getInt("WindowedModeY", 100);
  // The window's client area is the design size, kept where its far edges
  // still fit in 32 bits.
  const int32_t width = kDesignSize.width, height = kDesignSize.height;
  // Limited before the sums below, as x + width could otherwise overflow. There is no lower limit,
  // so negative positions pass through.
  x = std::min(x, INT32_MAX - width);
  y = std::min(y, INT32_MAX - height);
  s.windowedRect = {x, y, x + width, y + height};
  s.stretchMode = getInt("StretchMode", -1);
  s.adapterNum = getInt("AdapterNum", 0);
  // The forced size serves only a compatibility layer that this platform
  // does not have; it is kept for what reads it.
  s.forceWidth = getInt("ForceWidth", 800);
  s.forceHeight = getInt("ForceHeight", 600);

  WindowSwitch request = WindowSwitch::None;
  if (mode == 1) {
    request = WindowSwitch::Windowed;
  } else if (mode == 2) {
    s.forcedRect = {0, 0, 0, 0};
    request = WindowSwitch::FullScreen;
  }
  // Stored even when it requests no switch, so an unknown mode is kept as given.
  s.windowMode = mode;
  return request;
}

// Loads the file afresh, so position and sync settings reflect what it holds now and not what was
// read at start-up.
WindowSwitch ReadWindowModeSettings(Settings& settings, int32_t mode) {
  platform::ProfileFile file;
  file.Load(settings.iniPath);
  return ReadWindowModeSettings(settings, file, mode);
}

// Sets only the keys that have live values; everything else in the loaded file stays as it was.
void StoreIniSettings(platform::ProfileFile& file, const LiveSettings& live) {
  auto put = [&](const char* key, const std::string& value) { file.WriteString(kSettingsSection, key, value); };
  put("ClosedCaptioning", Format("%d", live.closedCaptioning));
  put("BackgroundColor", Format("%u", live.backgroundColor));
  const char* volumeKeys[3] = {"VoiceMasterVolume", "MusicMasterVolume", "SpecialEffectsMasterVolume"};
  for (int i = 0; i < 3; ++i) put(volumeKeys[i], Format("%d", RoundToInt32(live.groupVolumes[i] * 100.0)));
  put("WindowMode", Format("%d", live.windowMode));
  // A minimised window sits at -32000: remember a visible place instead.
  bool minimised = live.windowedRect.left == -32000 || live.windowedRect.top == -32000;
  // One edge at -32000 is enough to replace both coordinates with 100, the default position used
  // when reading.
  put("WindowedModeX", Format("%d", minimised ? 100 : live.windowedRect.left));
  put("WindowedModeY", Format("%d", minimised ? 100 : live.windowedRect.top));
  // Stored in thousandths, unlike the volumes: 1.25 is written as 1250.
  put("FontScale", Format("%d", RoundToInt32(live.fontScale * 1000.0)));
}

// Loads the file again before storing, so keys without a live value keep what is on disk at this
// moment. Failures are reported as warnings and answered with false.
bool WriteIniSettings(const Settings& settings, const LiveSettings& live) {
  if (!settings.iniRead) return false;
  platform::ProfileFile file;
  if (!file.Load(settings.iniPath)) {
    ReportWarning("WriteIniSettings", Format("Unable to read the INI file - %s", settings.iniPath.c_str()));
    return false;
  }
  StoreIniSettings(file, live);
  // Nothing to write counts as success, so an unchanged file that cannot be written raises no
  // warning.
  if (!file.Changed()) return true;
  if (!file.Save()) {
    ReportWarning("WriteIniSettings", Format("Unable to write the INI file - %s", settings.iniPath.c_str()));
    return false;
  }
  return true;
}

int32_t NormalizeMaxTextureDimension(int32_t value) {
  // value & (value - 1) clears the lowest set bit and so gives 0 only for powers of two: 1024 &
  // 1023 is 0, but 1000 & 999 is 992, so 1000 becomes 0. Testing the sign first also keeps
  // INT32_MIN - 1 from overflowing.
  if (value <= 0 || (value & (value - 1)) != 0) return 0;
  // Small powers of two are raised, so 128 becomes 256.
  return value < 256 ? 256 : value;
}

// Changes the locale of the whole process and returns the one then in effect. A name the system
// does not know changes nothing, and the current locale is returned.
std::string ApplyRuntimeLocale(const std::string& name) {
  // Probe first: setlocale itself only ever sees a name it accepts. Every
  // category but LC_NUMERIC follows it; the answer (a composite name when
  // the categories differ) keeps LC_NUMERIC "C" when it is applied again.
  if (locale_t probe = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr))) {
    ::freelocale(probe);
    // LC_NUMERIC is left out because it decides the decimal point that printf and strtod use.
    for (int category : {LC_CTYPE, LC_COLLATE, LC_MONETARY, LC_TIME, LC_MESSAGES})
      std::setlocale(category, name.c_str());
  }
  // A null name only asks for the current setting. The text belongs to the C library and a later
  // setlocale may overwrite it, so it is returned as a copy.
  const char* current = std::setlocale(LC_ALL, nullptr);
  return current ? current : "C";
}

// Names a single folder when both resolve to the same path, as in "'/a'", and otherwise both, as
// in "'/a' and '/b'".
std::string DescribeHdAndCdFolders(const std::string& hdFolder, const std::string& cdFolder) {
  const std::string hd = platform::ResolvePath(hdFolder);
  const std::string cd = platform::ResolvePath(cdFolder);
  return "'" + hd + "'" + (cd != hd ? " and '" + cd + "'" : std::string());
}
