/*
 * Tests the reading, defaulting and writing back of the settings with GoogleTest. The in-memory
 * tests put text into a ProfileFile, apply it to a Settings and compare single fields as strings;
 * the way back goes through LiveSettingsFrom and StoreIniSettings into the same file object. The
 * disk tests run the start-up order instead: SelectIniPath picks the file, ReadIniSettings reads
 * it, and WriteIniSettings works only after that read succeeded. Applying settings changes the
 * process locale and the static error reporting, so the fixtures put both back between tests. The
 * program's location has to be set before settings are applied, because the default folders are
 * built from it.
 */
#include "base/settings.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/errors.h"
#include "platform/os/files.h"
#include "platform/os/profile.h"
#include "scoped_variable.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The in-memory tests use this folder just as text for building default paths, so it need not
// exist on disk.
const ProgramLocation kProgram{"/games/demo", "game"};

// Prints the four edges, not a position and a size: an 800 by 600 window at 100,100 reads
// "100,100,900,700".
std::string RectText(const platform::IntRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Settings read from "[velmira DATA]" + `lines` for a program in /games/demo.
Settings ApplyText(const std::string& lines) {
  // The section name is spelled in another case than kSettingsSection, so each test built on this
  // helper also depends on section names matching without regard to case.
  platform::ProfileFile file;
  file.SetText("[velmira DATA]\r\n" + lines);
  Settings s;
  // Must come before ApplyIniSettings: without an IDPath in the file, the data folder is the
  // program's folder, here "/games/demo/". The saved-games folder stays empty, so "LoadSavePath"
  // or its default fills it.
  s.program = kProgram;
  ApplyIniSettings(s, file);
  return s;
}

class SettingsTest : public ::testing::Test {
 protected:
  // Other tests in this program may have left the process locale changed.
  void SetUp() override { std::setlocale(LC_ALL, "C"); }
  // DebugOutput in a settings text and an installed warning presenter both change static state
  // that outlives the Settings object. Without this reset they would carry over into whichever
  // test runs next.
  void TearDown() override {
    ErrorReporting::ResetForTesting();
    std::setlocale(LC_ALL, "C");
  }
};

using Field = std::function<std::string(const Settings&)>;
// One row of a table test. The getter turns its field into a string, so paths, numbers, flags and
// rectangles fit in one table, and the name labels a failure.
struct FieldCase {
  const char* name;
  Field get;
  const char* expected;
};

// Takes 64 bits so that both negative values and the full uint32_t range print unchanged;
// 4294967295 would not fit an int32_t.
std::string Str(int64_t v) { return std::to_string(v); }

// The section is there but holds no keys, so each expected value is the one the reader falls back
// to.
TEST_F(SettingsTest, DefaultsOfAnEmptyFile) {
  Settings s = ApplyText("");
  // Several defaults differ from the initial values in Settings, which shows that the reader sets
  // them: WindowMode becomes 2 where the struct starts at 0, and the forced rectangle becomes
  // 0,0,0,0 where it starts at -1. 4278190080 is 0xFF000000, opaque black. The folder defaults
  // keep a trailing '/', but the saved-games folder has none.
  const FieldCase cases[] = {
      {"CDDrive", [](const Settings& x) { return x.cdDrive; }, ""},
      {"HDDrive", [](const Settings& x) { return x.hdDrive; }, ""},
      {"IDPath", [](const Settings& x) { return x.idPath; }, "/games/demo/"},
      {"CifTreePath", [](const Settings& x) { return x.cifTreePath; }, "/games/demo/Ciftree/"},
      {"HDVideoPath", [](const Settings& x) { return x.hdVideoPath; }, "/games/demo/Video/"},
      {"CDVideoPath", [](const Settings& x) { return x.cdVideoPath; }, "/games/demo/Video/"},
      {"HDSoundPath", [](const Settings& x) { return x.hdSoundPath; }, "/games/demo/Sound/"},
      {"CDSoundPath", [](const Settings& x) { return x.cdSoundPath; }, "/games/demo/Sound/"},
      {"LoadSavePath", [](const Settings& x) { return x.savedGamesFolder; }, "/games/demo/Save"},
      {"DebugOutput", [](const Settings& x) { return Str(x.debugOutput); }, "0"},
      {"AutoSave", [](const Settings& x) { return Str(x.autoSave); }, "1"},
      {"RunEntirelyFromCDDrive", [](const Settings& x) { return Str(x.runEntirelyFromCDDrive); }, "0"},
      {"WindowMode", [](const Settings& x) { return Str(x.windowMode); }, "2"},
      {"windowed", [](const Settings& x) { return Str(x.windowed); }, "0"},
      {"forced rect", [](const Settings& x) { return RectText(x.forcedRect); }, "0,0,0,0"},
      {"VerticalSync", [](const Settings& x) { return Str(x.verticalSync); }, "1"},
      {"WindowedModeX/Y", [](const Settings& x) { return RectText(x.windowedRect); }, "100,100,900,700"},
      {"StretchMode", [](const Settings& x) { return Str(x.stretchMode); }, "-1"},
      {"AdapterNum", [](const Settings& x) { return Str(x.adapterNum); }, "0"},
      {"ForceWidth", [](const Settings& x) { return Str(x.forceWidth); }, "800"},
      {"ForceHeight", [](const Settings& x) { return Str(x.forceHeight); }, "600"},
      {"ExternalCifFileChecking", [](const Settings& x) { return Str(x.externalCifFileChecking); }, "0"},
      {"CifTreeAndFilesOnCD", [](const Settings& x) { return Str(x.cifTreeAndFilesOnCD); }, "0"},
      {"ClosedCaptioning", [](const Settings& x) { return Str(x.closedCaptioning); }, "1"},
      {"MaxTextureDimension", [](const Settings& x) { return Str(x.maxTextureDimension); }, "0"},
      {"VoiceMasterVolume", [](const Settings& x) { return Str(x.groupVolumes[0]); }, "50"},
      {"MusicMasterVolume", [](const Settings& x) { return Str(x.groupVolumes[1]); }, "50"},
      {"SpecialEffectsMasterVolume", [](const Settings& x) { return Str(x.groupVolumes[2]); }, "50"},
      {"BackgroundColor", [](const Settings& x) { return Str(x.backgroundColor); }, "4278190080"},
      {"SwapLeftAndRightSoundChannels", [](const Settings& x) { return Str(x.swapLeftAndRightSoundChannels); }, "0"},
      {"ClockFormat", [](const Settings& x) { return Str(x.clockFormat); }, "12"},
      {"Keyboard", [](const Settings& x) { return x.keyboard; }, "00000409"},
      {"Locale", [](const Settings& x) { return x.locale; }, "enu"},
      {"runtime locale", [](const Settings& x) { return x.runtimeLocale; }, "C"},
      {"CodePage", [](const Settings& x) { return Str(x.codePage); }, "1252"},
      {"CharSet", [](const Settings& x) { return Str(x.charSet); }, "0"},
      {"FontScale", [](const Settings& x) { return Str(x.fontScale); }, "1000"},
  };
  for (const FieldCase& c : cases) EXPECT_EQ(c.get(s), c.expected) << c.name;
}

// Like FieldCase, but each row brings its own file lines; they also serve as the label when the
// row fails.
struct ReadCase {
  const char* lines;
  Field get;
  const char* expected;
};

// This getter and the two after it exist because several rows below look at the same field.
Field CifTree() {
  return [](const Settings& x) { return x.cifTreePath; };
}
Field Clock() {
  return [](const Settings& x) { return Str(x.clockFormat); };
}
Field MaxTexture() {
  return [](const Settings& x) { return Str(x.maxTextureDimension); };
}

// Numbers at their edges: 65636 is 65536 + 100, of which a 16-bit volume keeps 100. A texture
// limit of 100 is no power of two and gives 0, while 128 is one and is raised to 256. -2147483648
// has a single bit set, yet as a negative number it must give 0. WindowedModeX=2147483647 is moved
// left by the width of 800 to 2147482847, so that the right edge still fits in 32 bits.
TEST_F(SettingsTest, ValuesAsTheFileWritesThem) {
  // In the folder rows, "\ciftree\" differs from the default "\Ciftree\" in case alone, which is
  // enough for it to be taken as written and not joined with IDPath. An IDPath starting with
  // "\..\" is placed under the program's folder, and the "." and ".." stay in the result. In the
  // window rows the right and bottom edges follow from the position: 10 + 800 = 810 and -20 + 600
  // = 580. WindowMode=0 leaves the forced rectangle at -1, unlike the default mode 2.
  const ReadCase cases[] = {
      {"ClockFormat=13\r\n", Clock(), "12"},
      {"ClockFormat=24\r\n", Clock(), "24"},
      {"clockformat = 24 \r\nClockFormat=12\r\n", Clock(), "24"},  // any case; the first of duplicates
      {"; ClockFormat=24\r\n", Clock(), "12"},
      {"ClockFormat=\"24\"\r\n", Clock(), "24"},
      {"BackgroundColor=4294967295\r\n", [](const Settings& x) { return Str(x.backgroundColor); }, "4294967295"},
      {"VoiceMasterVolume=65636\r\n", [](const Settings& x) { return Str(x.groupVolumes[0]); }, "100"},
      {"MaxTextureDimension=100\r\n", MaxTexture(), "0"},
      {"MaxTextureDimension=128\r\n", MaxTexture(), "256"},
      {"MaxTextureDimension=512\r\n", MaxTexture(), "512"},
      {"MaxTextureDimension=-2147483648\r\n", MaxTexture(), "0"},
      {"FontScale=1250\r\n", [](const Settings& x) { return std::to_string(x.FontScaleUiValue()); }, "125.000000"},
      {"CDDrive=D:\\\r\nHDDrive=C:\r\n", [](const Settings& x) { return x.cdDrive + "|" + x.hdDrive; }, "|"},
      // The folder keys: only the exact default is joined with IDPath.
      {"IDPath=C:\\Data\\\r\nCifTreePath=\\Ciftree\\\r\n", CifTree(), "/Data/Ciftree/"},
      {"IDPath=C:\\Data\\\\\r\n", CifTree(), "/Data/Ciftree/"},
      {"IDPath=C:\\Data\r\n", CifTree(), "/Data/Ciftree/"},
      {"IDPath=C:\\Data\r\n", [](const Settings& x) { return x.savedGamesFolder; }, "/Data/Save"},
      {"IDPath=C:\\Data\\\r\nCifTreePath=\\ciftree\\\r\n", CifTree(), "/ciftree/"},
      {"IDPath=C:\\Data\\\r\nCifTreePath=E:\\Tree\r\n", CifTree(), "/Tree"},
      {"IDPath=\\..\\Data\\\r\n", CifTree(), "/games/demo/./../Data/Ciftree/"},
      {"IDPath = \"C:\\My Data\\\" \r\n", CifTree(), "/My Data/Ciftree/"},
      {"HDDrive=D:\r\nLoadSavePath=\\Saves\r\n", [](const Settings& x) { return x.savedGamesFolder; }, "/Saves"},
      // Window mode and the keys it reads.
      {"WindowMode=1\r\nWindowedModeX=10\r\nWindowedModeY=-20\r\n",
       [](const Settings& x) { return Str(x.windowMode) + Str(x.windowed) + " " + RectText(x.windowedRect); },
       "11 10,-20,810,580"},
      {"WindowMode=0\r\n",
       [](const Settings& x) { return Str(x.windowMode) + Str(x.windowed) + " " + RectText(x.forcedRect); },
       "00 -1,-1,-1,-1"},
      {"WindowedModeX=2147483647\r\n", [](const Settings& x) { return RectText(x.windowedRect); },
       "2147482847,100,2147483647,700"},
      {"Locale=no_such_locale\r\n", [](const Settings& x) { return x.locale + "|" + x.runtimeLocale; },
       "no_such_locale|C"},
  };
  // ApplyText builds a new Settings for each row, so no row sees values left by the one before.
  for (const ReadCase& c : cases) EXPECT_EQ(c.get(ApplyText(c.lines)), c.expected) << c.lines;
}

// The second call has no DebugOutput key and must still switch reporting off: a missing key
// applies its default of 0 and does not keep the earlier state.
TEST_F(SettingsTest, DebugOutputSwitchesErrorReporting) {
  ApplyText("DebugOutput=1\r\n");
  EXPECT_TRUE(ErrorReporting::DebugOutput());
  ApplyText("");
  EXPECT_FALSE(ErrorReporting::DebugOutput());
}

// The join works on the text as the INI file writes it, before it is made into a path. That is why
// the results keep '\', and why the last row mixes both kinds: the '/' at the end of the folder
// gives way to the one '\' put between the parts.
TEST(JoinIniPathTest, OneSeparatorBetween) {
  const struct {
    const char* idPath;
    const char* directory;
    const char* expected;
  } cases[] = {
      {"C:\\Data\\", "\\Ciftree\\", "C:\\Data\\Ciftree\\"},
      {"C:\\Data\\\\\\", "\\Ciftree\\", "C:\\Data\\Ciftree\\"},
      {"C:\\Data", "\\Ciftree\\", "C:\\Data\\Ciftree\\"},
      {"C:\\Data", "Save", "C:\\Data\\Save"},
      {"C:\\Data\\", "Save", "C:\\Data\\Save"},
      {"/games/demo/", "\\Video\\", "/games/demo\\Video\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinIniPath(c.idPath, c.directory), c.expected) << c.idPath << " + " << c.directory;
}

// Cutting off decimals would fail here: 0.29 as a binary fraction times 100 comes out just below
// 29 and would be stored as 28, then lose more on later exits.
TEST_F(SettingsTest, WrittenValuesAreRoundedSoTheyNeverDrift) {
  // The live objects keep volumes and the font scale as binary fractions
  // (float at worst); ten exits in a row must not change what the file says.
  for (int i = 0; i <= 1500; ++i) {
    // Over the loop the volume passes through each percent from 0 to 100 and the font scale runs
    // from 500 to 2000, inside the accepted range, so no value is replaced by the default.
    const int volume = i % 101, font = 500 + i;
    platform::ProfileFile file;
    file.SetText("[Velmira Data]\nVoiceMasterVolume=" + Str(volume) + "\nMusicMasterVolume=" + Str(100 - volume) +
                 "\nSpecialEffectsMasterVolume=" + Str(volume) + "\nFontScale=" + Str(font) + "\n");
    // The same file object goes through all ten cycles while Settings is new in each, so an error
    // of one step would add up in the file.
    for (int cycle = 0; cycle < 10; ++cycle) {
      Settings s;
      s.program = kProgram;
      ApplyIniSettings(s, file);
      LiveSettings live = LiveSettingsFrom(s);
      // Going through float loses more precision than the double fields would, which makes this
      // the harder case for the rounding.
      for (double& v : live.groupVolumes) v = static_cast<float>(v);
      // The UI value is in percent, so 1250 in the file gives 125.0 and then 1.25, the form
      // LiveSettings expects.
      live.fontScale = static_cast<float>(s.FontScaleUiValue() / 100.0);
      StoreIniSettings(file, live);
    }
    // The fallback of -1 lies outside the tested values, so a key that went missing cannot pass
    // for a volume of 0.
    ASSERT_EQ(file.GetInt(kSettingsSection, "VoiceMasterVolume", -1), volume);
    ASSERT_EQ(file.GetInt(kSettingsSection, "MusicMasterVolume", -1), 100 - volume);
    ASSERT_EQ(file.GetInt(kSettingsSection, "FontScale", -1), font);
  }
}

// Windows reports -32000 as the position of a minimised window. One such coordinate is enough to
// replace both, as {40, -32000} shows, while an ordinary negative position such as -5 is kept,
// since a window may lie partly off the left edge.
TEST_F(SettingsTest, MinimisedWindowPositionIsWrittenAs100) {
  const struct {
    int32_t left, top;
    const char* expected;
  } cases[] = {{-32000, -32000, "100,100"}, {-32000, 40, "100,100"}, {40, -32000, "100,100"}, {-5, 7, "-5,7"}};
  for (const auto& c : cases) {
    // The file starts with no text at all, so StoreIniSettings also has to create the section and
    // its keys.
    platform::ProfileFile file;
    LiveSettings live;
    live.windowedRect = {c.left, c.top, c.left + 800, c.top + 600};
    StoreIniSettings(file, live);
    EXPECT_EQ(file.GetString(kSettingsSection, "WindowedModeX", "") + "," +
                  file.GetString(kSettingsSection, "WindowedModeY", ""),
              c.expected);
  }
}

// An unknown name must be answered with "C" and must leave the process locale as it was.
TEST_F(SettingsTest, UnknownLocaleNeverReachesTheCLibrary) {
  EXPECT_EQ(ApplyRuntimeLocale("enu"), "C");
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");

  // newlocale tests whether the system has this locale without changing the one the process uses,
  // so the probe cannot influence the checks after it.
  locale_t probe = ::newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (!probe) GTEST_SKIP() << "no C.UTF-8 locale on this system";
  ::freelocale(probe);
  // The answer has to describe a mixed locale, with LC_NUMERIC different from the rest. A plain
  // "C.UTF-8" would switch number formatting too when it is passed back to setlocale below.
  std::string answer = ApplyRuntimeLocale("C.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  // Applying the answer again, as the UI library does, keeps numbers "C".
  ASSERT_NE(std::setlocale(LC_ALL, answer.c_str()), nullptr);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// Files on disk: the program's folder and the player's data folder.
class SettingsFileTest : public SettingsTest {
 protected:
  // Makes the program's folder but not the data folder, so a first start has to create the
  // player's folder itself. The base SetUp is called by hand because this override replaces it.
  void SetUp() override {
    SettingsTest::SetUp();
    fs::create_directories(dir / "bin");
    program = {(dir / "bin").string(), "game"};
    // Has to match what DefaultIniPath builds from the program: folder, name and ".INI".
    shippedIni = (dir / "bin" / "game.INI").string();
  }
  // Restores write permission first, because tests make the shipped file read-only and may write
  // it again later. For a file that does not exist yet the chmod simply fails, and its result is
  // ignored.
  static void Write(const std::string& path, const std::string& text) {
    ::chmod(path.c_str(), 0644);
    // Binary mode keeps "\r\n" exactly as given. The unnamed stream is destroyed at the end of the
    // statement, so the text is in the file before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a failed read is
  // recorded and the test goes on with the text it got.
  static std::string Read(const std::string& path) {
    std::string s;
    EXPECT_TRUE(platform::ReadWholeFile(path, s)) << path;
    return s;
  }
  // Performs just the choice of the file, as on a program start with no settings in memory.
  // Callers read the file themselves afterwards, so they can check the chosen paths first.
  Settings Start(const std::string& title) {
    Settings s;
    s.program = program;
    SelectIniPath(s, title);
    return s;
  }
  // The order of these members matters: dir is taken from temp, and dataHome is built from dir.
  // They are destroyed in reverse, so the folder outlives the variable that points into it.
  TempFolder temp{"qv_settings"};
  const fs::path dir = temp.Path();
  // Points the player's data folder into the temporary folder, so that a title "Demo Title" leads
  // to data/Demo Title there and the tests stay out of the real user's data.
  ScopedVariable dataHome{"XDG_DATA_HOME", (dir / "data").string()};
  ProgramLocation program;
  std::string shippedIni;
};

// The shipped file is made read-only before the first start, as an installed file may be. Its mode
// must not pass to the copy, or the write at exit would fail.
TEST_F(SettingsFileTest, FirstStartCopiesTheFileAndLaterStartsReadTheCopy) {
  Write(shippedIni, "[Velmira Data]\r\nClockFormat=24\r\n");
  ::chmod(shippedIni.c_str(), 0444);
  const std::string userFolder = (dir / "data" / "Demo Title").string();
  const std::string copy = userFolder + "/game.INI";

  Settings first = Start("Demo Title");
  EXPECT_EQ(first.iniPath, copy);
  EXPECT_EQ(first.savedGamesFolder, userFolder);
  EXPECT_EQ(Read(copy), "[Velmira Data]\r\nClockFormat=24\r\n");
  struct stat st;
  // ASSERT and not EXPECT, because st holds no usable mode when stat fails.
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "the copy must be writable";
  ASSERT_TRUE(ReadIniSettings(first));
  EXPECT_EQ(first.clockFormat, 24);
  EXPECT_EQ(first.savedGamesFolder, userFolder);  // not replaced by "LoadSavePath"

  // Edits to the shipped file no longer matter; exit writes to the copy.
  Write(shippedIni, "[Velmira Data]\r\nClockFormat=12\r\n");
  // The shipped file now says 12 and the copy still says 24, so the value read shows which of the
  // two was used.
  Settings second = Start("Demo Title");
  EXPECT_EQ(second.iniPath, copy);
  ASSERT_TRUE(ReadIniSettings(second));
  EXPECT_EQ(second.clockFormat, 24);
  LiveSettings live = LiveSettingsFrom(second);
  live.closedCaptioning = 0;
  ASSERT_TRUE(WriteIniSettings(second, live));
  // The copy had no ClosedCaptioning line before, so this finds a key that was added, with the
  // file's "\r\n" line ending.
  EXPECT_NE(Read(copy).find("ClosedCaptioning=0\r\n"), std::string::npos);
  EXPECT_EQ(Read(shippedIni), "[Velmira Data]\r\nClockFormat=12\r\n");
}

TEST_F(SettingsFileTest, WithoutAPlayersFolderTheShippedFileIsUsed) {
  Write(shippedIni, "[Velmira Data]\r\n");
  // No title; and a data folder that cannot be made (a file is in the way).
  for (const char* title : {"", "Demo"}) {
    // The empty title runs first, while the data folder does not exist yet. For the second title a
    // plain file takes its place, so no folder can be made below it.
    if (*title) Write((dir / "data").string(), "not a folder");
    Settings s = Start(title);
    EXPECT_EQ(s.iniPath, shippedIni) << title;
    EXPECT_EQ(s.savedGamesFolder, "") << title;
    ASSERT_TRUE(ReadIniSettings(s));
    // The empty saved-games folder checked above is what lets the read fill in the default; a
    // folder already set would be kept.
    EXPECT_EQ(s.savedGamesFolder, program.Directory() + "Save") << title;
  }
}

TEST_F(SettingsFileTest, WriteBackChangesOnlyTheWrittenValues) {
  // The second section repeats FontScale, so a search that ignored section borders would change
  // the wrong line. The blank line before it shows where added keys must go.
  const std::string original =
      "; Machine settings\r\n"
      "[Velmira Data]\r\n"
      "IDPath=\\..\\Data\\\r\n"
      "VoiceMasterVolume=80\r\n"
      "SomethingElse=keep me\r\n"
      "; the colour is ARGB\r\n"
      "BackgroundColor=4278190080\r\n"
      "FontScale=1000\r\n"
      "\r\n"
      "[Other Tool]\r\n"
      "FontScale=3\r\n";
  Write(shippedIni, original);
  Settings s;
  s.program = program;
  s.iniPath = shippedIni;
  ASSERT_TRUE(ReadIniSettings(s));

  // Writes back unchanged values. Keys already present keep their line and place, and missing ones
  // are added after the section's last key, before the blank line.
  ASSERT_TRUE(WriteIniSettings(s, LiveSettingsFrom(s)));
  EXPECT_EQ(Read(shippedIni),
            "; Machine settings\r\n"
            "[Velmira Data]\r\n"
            "IDPath=\\..\\Data\\\r\n"
            "VoiceMasterVolume=80\r\n"
            "SomethingElse=keep me\r\n"
            "; the colour is ARGB\r\n"
            "BackgroundColor=4278190080\r\n"
            "FontScale=1000\r\n"
            "ClosedCaptioning=1\r\n"
            "MusicMasterVolume=50\r\n"
            "SpecialEffectsMasterVolume=50\r\n"
            "WindowMode=2\r\n"
            "WindowedModeX=100\r\n"
            "WindowedModeY=100\r\n"
            "\r\n"
            "[Other Tool]\r\n"
            "FontScale=3\r\n");

  LiveSettings live = LiveSettingsFrom(s);
  // Neither number is exact as a float: 0.29f and 1.15f lie just below their decimal values, yet
  // they must be written as 29 and 1150.
  live.groupVolumes[0] = 0.29f;
  live.fontScale = 1.15f;
  live.backgroundColor = 0xFF102030;
  ASSERT_TRUE(WriteIniSettings(s, live));
  std::string text = Read(shippedIni);
  // The neighbouring lines are part of the search, which proves that the value was replaced in
  // place. 0xFF102030 in decimal is 4279246896.
  EXPECT_NE(text.find("\r\nVoiceMasterVolume=29\r\nSomethingElse=keep me\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nBackgroundColor=4279246896\r\nFontScale=1150\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Other Tool]\r\nFontScale=3\r\n"), std::string::npos) << text;
}

TEST_F(SettingsFileTest, UnreadableFileStopsStartUpWithTheMessage) {
  Settings s;
  s.program = program;
  s.iniPath = (dir / "bin" / "missing.INI").string();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadIniSettings(s));
  std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("game: ERROR - incorrect path to INI file - " + s.iniPath), std::string::npos) << shown;

  // Nothing is written back for a file that was never read.
  EXPECT_FALSE(WriteIniSettings(s, LiveSettingsFrom(s)));
  // The refused write must not create the file either, or the next start would find one holding
  // just the written keys.
  EXPECT_FALSE(fs::exists(s.iniPath));

  // A file longer than a settings file may be (sparse: long, yet almost
  // nothing on disk) is refused by its length before it is read.
  const uintmax_t tooLong = uintmax_t{platform::ProfileFile::kMaxFileBytes} + 1;
  // The text begins as a valid settings file, so its length is what remains as a reason to refuse
  // it.
  std::ofstream(s.iniPath) << "[Velmira Data]\r\n";
  fs::resize_file(s.iniPath, tooLong);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadIniSettings(s));
  shown = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("game: ERROR - incorrect path to INI file - " + s.iniPath + ": the file holds " +
                       std::to_string(tooLong) + " bytes, more than a settings file may hold (256 MB)"),
            std::string::npos)
      << shown;
  fs::remove(s.iniPath);
}

// CatchWarning is installed as a plain function with no object behind it, so the text it receives
// is kept in a global.
std::string g_warning;
void CatchWarning(const std::string& text) { g_warning = text; }

TEST_F(SettingsFileTest, ReadOnlyFileIsReadAndTheFailedWriteIsAWarning) {
  const std::string original = "[Velmira Data]\r\nDebugOutput=1\r\nClockFormat=24\r\n";
  Write(shippedIni, original);
  ::chmod(shippedIni.c_str(), 0444);
  Settings s;
  s.program = program;
  s.iniPath = shippedIni;
  ASSERT_TRUE(ReadIniSettings(s));
  EXPECT_EQ(s.clockFormat, 24);

  g_warning.clear();
  // Installed after the read, so the caught text comes from the write-back.
  ErrorReporting::SetWarningPresenter(&CatchWarning);
  EXPECT_FALSE(WriteIniSettings(s, LiveSettingsFrom(s)));
  EXPECT_NE(g_warning.find("Unable to write the INI file - " + shippedIni), std::string::npos) << g_warning;
  // A failed write must leave the old contents whole, not cut short or emptied.
  EXPECT_EQ(Read(shippedIni), original);
}

// A font scale that would make text a thousandth of its size (0 pixels) or
// too large to draw is refused with a warning that names the setting, its
// value and the file; text keeps its normal size.
TEST_F(SettingsFileTest, AFontScaleOutsideItsRangeKeepsTheNormalSizeAndSaysWhy) {
  // Both limits belong to the range: 100 and 10000 are accepted, 99 and 10001 are not. -1 is
  // refused and must be reported as written, not as a large unsigned number. A file without the
  // key also gets 1000, but that is no refusal.
  const struct {
    const char* line;
    uint32_t scale;
    bool refused;
  } cases[] = {
      {"FontScale=1", 1000, true},       {"FontScale=0", 1000, true},     {"FontScale=99", 1000, true},
      {"FontScale=10001", 1000, true},   {"FontScale=-1", 1000, true},    {"FontScale=100", 100, false},
      {"FontScale=10000", 10000, false}, {"FontScale=1250", 1250, false}, {"Other=1", 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Write(shippedIni, std::string("[Velmira Data]\r\n") + c.line + "\r\n");
    Settings s;
    s.program = program;
    s.iniPath = shippedIni;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(ReadIniSettings(s));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.fontScale, c.scale);
    // An accepted or missing value must print nothing at all, so a needless warning fails here as
    // well.
    if (!c.refused) {
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_NE(said.find(std::string(c.line) + " in " + shippedIni + " is outside 100 to 10000"), std::string::npos)
        << said;
    EXPECT_NE(said.find("normal size (FontScale=1000)"), std::string::npos) << said;
  }
}

// At exit each value is written into the file as read: a file without them
// and with a line of many megabytes is still read only once, however many
// values are added.
TEST_F(SettingsTest, WritingBackReadsTheFileOnce) {
  std::string text = "[Velmira Data]\r\nJunk=" + std::string(16 << 20, 'x') + "\r\n";
  constexpr int kKeys = 2000;
  for (int i = 0; i < kKeys; ++i) text += "Key" + Str(i) + "=" + Str(i) + "\r\n";
  text += "[Other]\r\nx=1\r\n";
  platform::ProfileFile file;
  file.SetText(text);
  // The four extra lines are the two section headers, the Junk line and "x=1".
  const size_t lines = kKeys + 4;
  // Asks for a key in the last section first, so the count taken next covers the whole text.
  EXPECT_EQ(file.GetString("Other", "x", "-"), "1");
  EXPECT_EQ(file.LinesParsed(), lines);

  LiveSettings live;
  live.fontScale = 1.25;
  StoreIniSettings(file, live);
  EXPECT_EQ(file.LinesParsed(), lines);
  // The getters are null because these rows are looked up in the file by name; calling get on them
  // would throw.
  const FieldCase written[] = {{"ClosedCaptioning", nullptr, "1"},     {"BackgroundColor", nullptr, "4278190080"},
                               {"VoiceMasterVolume", nullptr, "50"},   {"MusicMasterVolume", nullptr, "50"},
                               {"SpecialEffectsMasterVolume", nullptr, "50"}, {"WindowMode", nullptr, "0"},
                               {"WindowedModeX", nullptr, "100"},      {"WindowedModeY", nullptr, "100"},
                               {"FontScale", nullptr, "1250"},         {"Key1999", nullptr, "1999"}};
  for (const FieldCase& c : written) EXPECT_EQ(file.GetString(kSettingsSection, c.name, "-"), c.expected) << c.name;
  EXPECT_EQ(file.GetString("Other", "x", "-"), "1");
  // Looking up the new keys must not cause another parse either, so the count is checked again
  // after the reads.
  EXPECT_EQ(file.LinesParsed(), lines);
  // The added keys stand in the order they are stored, after the last key of their own section and
  // before "[Other]". Added at the end of the file they would belong to the wrong section.
  EXPECT_TRUE(file.Text().ends_with("Key1999=1999\r\nClosedCaptioning=1\r\n"
                                    "BackgroundColor=4278190080\r\nVoiceMasterVolume=50\r\nMusicMasterVolume=50\r\n"
                                    "SpecialEffectsMasterVolume=50\r\nWindowMode=0\r\nWindowedModeX=100\r\n"
                                    "WindowedModeY=100\r\nFontScale=1250\r\n[Other]\r\nx=1\r\n"));
}

TEST_F(SettingsFileTest, WindowModeChangesReadTheFileAnew) {
  Write(shippedIni, "[Velmira Data]\nWindowedModeX=5\nVerticalSync=0\n");
  Settings s;
  s.program = program;
  s.iniPath = shippedIni;
  // The mode comes from the argument, not from the file, and no ReadIniSettings is needed first.
  // The left edge of 5 is the file's, so the right edge is 5 + 800 = 805.
  EXPECT_EQ(ReadWindowModeSettings(s, 1), WindowSwitch::Windowed);
  EXPECT_EQ(RectText(s.windowedRect), "5,100,805,700");
  EXPECT_FALSE(s.verticalSync);
  EXPECT_EQ(s.windowMode, 1);

  fs::remove(shippedIni);
  // With the file gone, the values from the first call must not survive: the left edge returns
  // from 5 to 100 and vertical sync is on again. Full screen also sets the forced rectangle to
  // zeros.
  EXPECT_EQ(ReadWindowModeSettings(s, 2), WindowSwitch::FullScreen);
  EXPECT_EQ(RectText(s.windowedRect), "100,100,900,700");
  EXPECT_EQ(RectText(s.forcedRect), "0,0,0,0");
  EXPECT_TRUE(s.verticalSync);
  EXPECT_EQ(ReadWindowModeSettings(s, 0), WindowSwitch::None);
  EXPECT_EQ(s.windowMode, 0);
}

}  // namespace
