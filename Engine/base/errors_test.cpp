#include "base/errors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "fatal_trap.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"

namespace fs = std::filesystem;

namespace {

platform::WallTime FixedWall() { return {2026, 1, 2, 7, 5, 9, 42}; }
std::string Title() { return "s12 (MainStream)"; }
std::string g_shown;
void Present(const std::string& text) { g_shown = text; }

class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetWallSourceForTesting(&FixedWall);
    logPath = (fs::temp_directory_path() / ("qv_errors_" + std::to_string(::getpid()) + ".LOG")).string();
    g_shown.clear();
  }
  void TearDown() override {
    platform::SetWallSourceForTesting(nullptr);
    fs::remove(logPath);
  }
  std::string Log() {
    ErrorReporting::CloseLog();
    std::string s;
    platform::ReadWholeFile(logPath, s);
    return s;
  }
  FatalTrap trap;
  std::string logPath;
};

TEST_F(ErrorsTest, LogLineFormatAndCounter) {
  ErrorReporting::SetDebugOutput(true);
  ASSERT_TRUE(ErrorReporting::OpenLog(logPath));
  WriteDebugLog("first");
  WriteDebugLog("CSound::StopChannel() - stopping channel 3, x");
  EXPECT_EQ(Log(),
            "00000 0007:05:09.042:  first\n"
            "00001 0007:05:09.042:  CSound::StopChannel() - stopping channel 3, x\n");
}

// A link planted where the log goes is replaced by the new log; the file it
// pointed to keeps its bytes.
TEST_F(ErrorsTest, TheLogReplacesALinkInsteadOfFollowingIt) {
  ErrorReporting::SetDebugOutput(true);
  const fs::path target = logPath + ".target";
  for (const bool symbolic : {true, false}) {
    platform::ReplaceFileAtomically(target.string(), "precious");
    fs::remove(logPath);
    if (symbolic) fs::create_symlink(target, logPath);
    else fs::create_hard_link(target, logPath);
    ASSERT_TRUE(ErrorReporting::OpenLog(logPath)) << symbolic;
    WriteDebugLog("first");
    EXPECT_EQ(Log(), "00000 0007:05:09.042:  first\n") << symbolic;
    EXPECT_FALSE(fs::is_symlink(logPath)) << symbolic;
    std::string kept;
    ASSERT_TRUE(platform::ReadWholeFile(target.string(), kept));
    EXPECT_EQ(kept, "precious") << symbolic;
    ErrorReporting::ResetForTesting();
    ErrorReporting::SetDebugOutput(true);
  }
  fs::remove(target);
  // A folder in its place cannot become the log.
  fs::remove(logPath);
  fs::create_directory(logPath);
  EXPECT_FALSE(ErrorReporting::OpenLog(logPath));
  fs::remove(logPath);
}

TEST_F(ErrorsTest, NothingIsLoggedWithoutDebugOutput) {
  ASSERT_TRUE(ErrorReporting::OpenLog(logPath));
  WriteDebugLog("hidden");
  ReportWarning("M", "hidden too");
  EXPECT_EQ(Log(), "");
}

TEST_F(ErrorsTest, ReportTexts) {
  ErrorReporting::SetDebugOutput(true);
  ErrorReporting::SetWarningPresenter(&Present);
  ASSERT_TRUE(ErrorReporting::OpenLog(logPath));
  ReportWarning("only a message");
  EXPECT_EQ(g_shown, "Error: only a message<n>");
  ErrorReporting::SetTitleSource(&Title);
  ReportWarning("Lua::State::AddFile", "bad file");
  EXPECT_EQ(g_shown, "Error: bad file<n>Module: Lua::State::AddFile<n>s12 (MainStream)");
  ReportError("M", nullptr, false);
  EXPECT_EQ(g_shown, "Module: M<n>s12 (MainStream)");
  EXPECT_EQ(Log(),
            "00000 0007:05:09.042:  Error: only a message\n"
            "00001 0007:05:09.042:  Error: bad file - Module: Lua::State::AddFile - s12 (MainStream)\n"
            "00002 0007:05:09.042:  Module: M - s12 (MainStream)\n")
      << "the log reads plainly, without the dialog's line-break markup";
}

// A warning reaches stderr too, with or without the log, but each text only
// once: a script that fails every frame prints one line.
TEST_F(ErrorsTest, WarningsReachStderrOncePerText) {
  ErrorReporting::SetTitleSource(&Title);
  ::testing::internal::CaptureStderr();
  for (int frame = 0; frame < 8; ++frame) ReportWarning("Flags", "Flag \"PreventTooltips_FL\" referenced but does not exist");
  ReportWarning("Lua::State::AddFile", "Could not find file 'x'\nas text");
  ReportWarning("only a message");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning in Flags: Flag \"PreventTooltips_FL\" referenced but does not exist (s12 (MainStream))\n"
            "Warning in Lua::State::AddFile: Could not find file 'x' | as text (s12 (MainStream))\n"
            "Warning: only a message (s12 (MainStream))\n");
  ErrorReporting::SetTitleSource(nullptr);
}

// A script's mistake is said only with "DebugOutput", and once however often
// the script makes it: in the log, the error dialog and on stderr.
TEST_F(ErrorsTest, ScriptMistakesAreWarningsOnceAndOnlyWithDebugOutput) {
  ErrorReporting::SetTitleSource(&Title);
  ErrorReporting::SetWarningPresenter(&Present);
  ::testing::internal::CaptureStderr();
  ReportScriptMistake("AR", "quiet");
  ErrorReporting::SetDebugOutput(true);
  ASSERT_TRUE(ErrorReporting::OpenLog(logPath));
  for (int frame = 0; frame < 3; ++frame) ReportScriptMistake("AR", "AR:Timer at s1.lua:4 reads no key \"lable\"");
  ReportScriptMistake("Scene Loader", "AR:Timer at s1.lua:4 reads no key \"lable\"");  // another module: said too
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning in AR: AR:Timer at s1.lua:4 reads no key \"lable\" (s12 (MainStream))\n"
            "Warning in Scene Loader: AR:Timer at s1.lua:4 reads no key \"lable\" (s12 (MainStream))\n");
  EXPECT_EQ(g_shown, "Error: AR:Timer at s1.lua:4 reads no key \"lable\"<n>Module: Scene Loader<n>s12 (MainStream)");
  EXPECT_EQ(Log(),
            "00000 0007:05:09.042:  Error: AR:Timer at s1.lua:4 reads no key \"lable\" - Module: AR - s12 "
            "(MainStream)\n"
            "00001 0007:05:09.042:  Error: AR:Timer at s1.lua:4 reads no key \"lable\" - Module: Scene Loader - s12 "
            "(MainStream)\n");
  ErrorReporting::SetTitleSource(nullptr);
  ErrorReporting::SetWarningPresenter(nullptr);
}

TEST_F(ErrorsTest, WarningsOnStderrAreBounded) {
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 1005; ++i) ReportWarning("M", std::to_string(i).c_str());
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1001);
  EXPECT_NE(out.find("Warning in M: 999\nToo many different warnings: the rest are only in the debug log\n"),
            std::string::npos);
}

// Each scene stack sets the title while it lives; one that goes takes away
// only its own, not that of a stack made after it.
TEST_F(ErrorsTest, OnlyTheOwnerOfTheTitleTakesItAway) {
  ErrorReporting::SetDebugOutput(true);
  ErrorReporting::SetWarningPresenter(&Present);
  ASSERT_TRUE(ErrorReporting::OpenLog(logPath));
  const int older = 0, newer = 0;
  ErrorReporting::SetTitleSource([] { return std::string("older"); }, &older);
  ErrorReporting::SetTitleSource([] { return std::string("newer"); }, &newer);
  const struct {
    const void* cleared;
    const char* shown;
  } steps[] = {{&older, "Module: M<n>newer"}, {nullptr, "Module: M<n>newer"}, {&newer, "Module: M<n>"}};
  for (const auto& step : steps) {
    ErrorReporting::ClearTitleSource(step.cleared);
    ReportError("M", nullptr, false);
    EXPECT_EQ(g_shown, step.shown);
  }
}

TEST_F(ErrorsTest, FatalReportUsesLineBreaks) {
  ErrorReporting::SetDebugOutput(true);
  ASSERT_TRUE(ErrorReporting::OpenLog(logPath));
  EXPECT_FATAL(FatalError("BootGameEngine", "first"), "BootGameEngine", "first");
  EXPECT_EQ(Log(), "00000 0007:05:09.042:  Error: first\r\nModule: BootGameEngine\r\n\n");
}

// A name from a save or an archive may hold escape sequences: what reaches the
// log, the game's error dialog and stderr has them written out, and the
// reports' own line breaks stay.
TEST_F(ErrorsTest, TextsFromFilesArePrintable) {
  ErrorReporting::SetDebugOutput(true);
  ErrorReporting::SetWarningPresenter(&Present);
  ASSERT_TRUE(ErrorReporting::OpenLog(logPath));
  const std::string hostile = "game '\x1B]0;owned\x07\x1B[2J'";
  const std::string shown = "game '\\x1B]0;owned\\x07\\x1B[2J'";
  ReportWarning("M", hostile.c_str());
  EXPECT_EQ(g_shown, "Error: " + shown + "<n>Module: M<n>");
  WriteDebugLog("a line, a bell \x07 and an escape \x1B[2J");
  EXPECT_FATAL(FatalError("Boot", hostile.c_str()), "Boot", hostile);
  EXPECT_EQ(Log(), "00000 0007:05:09.042:  Error: " + shown + " - Module: M\n" +
                       "00001 0007:05:09.042:  a line, a bell \\x07 and an escape \\x1B[2J\n" +
                       "00002 0007:05:09.042:  Error: " + shown + "\r\nModule: Boot\r\n\n");
}

// A title from a save holding a line break and text in the log's own form
// could forge a line of the log. Whichever way such text reaches the log,
// its line breaks are written out: each entry starts one line, and only a
// fatal report's own breaks between its parts stay.
TEST_F(ErrorsTest, TextFromOutsideNeverStartsALineOfTheLog) {
  const std::string forged = "X\r\n00099 0019:00:00.000:  FORGED LINE\n00098 0019:00:00.000:  AND ANOTHER";
  const std::string shown = "X\\x0D\\x0A00099 0019:00:00.000:  FORGED LINE\\x0A00098 0019:00:00.000:  AND ANOTHER";
  static std::string g_title;
  const struct {
    const char* what;
    std::function<void()> report;
    std::string entry;  // what follows the counter and time
  } cases[] = {
      {"a trace line", [&] { WriteDebugLog("Loading " + forged); }, "Loading " + shown},
      {"a warning's message", [&] { ReportWarning("Load", forged.c_str()); }, "Error: " + shown + " - Module: Load"},
      {"a warning's module", [&] { ReportWarning(forged.c_str(), "m"); }, "Error: m - Module: " + shown},
      {"a fatal report", [&] { EXPECT_FATAL(FatalError("Load", forged.c_str()), "Load", forged); },
       "Error: " + shown + "\r\nModule: Load\r\n"},
      {"the scene's title in a fatal report",
       [&] {
         g_title = forged;
         ErrorReporting::SetTitleSource([] { return g_title; });
         EXPECT_FATAL(FatalError("Load", "m"), "Load", "m");
         ErrorReporting::SetTitleSource(nullptr);
       },
       "Error: m\r\nModule: Load\r\n" + shown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ErrorReporting::ResetForTesting();
    ErrorReporting::SetDebugOutput(true);
    ASSERT_TRUE(ErrorReporting::OpenLog(logPath));
    c.report();
    EXPECT_EQ(Log(), "00000 0007:05:09.042:  " + c.entry + "\n");
  }
}

// The log cannot be made where the player's folder is not a folder (or
// cannot be written): the caller is told why.
TEST_F(ErrorsTest, ALogThatCannotBeOpenedLeavesTheReason) {
  const fs::path notAFolder = logPath + ".file";
  platform::ReplaceFileAtomically(notAFolder.string(), "x");
  errno = 0;
  EXPECT_FALSE(ErrorReporting::OpenLog((notAFolder / "Debug.LOG").string()));
  EXPECT_EQ(errno, ENOTDIR);
  errno = 0;
  EXPECT_FALSE(ErrorReporting::OpenLog(logPath + ".missing/Debug.LOG"));
  EXPECT_EQ(errno, ENOENT);
  fs::remove(notAFolder);
}

[[noreturn]] void FailAgain() { FatalError("Nested", "second"); }
std::string FailingTitle() { FailAgain(); }

TEST(ErrorsDeathTest, FatalErrorEndsWithNonZeroCodeAndOneLine) {
  EXPECT_EXIT(FatalError("PrimaryGameLoop", "Invalid GAMEFLOW.MinGameState"), ::testing::ExitedWithCode(1),
              "^Fatal error in PrimaryGameLoop: Invalid GAMEFLOW.MinGameState\n$");
  // A fatal error raised while the first is reported ends the process
  // without a second report.
  // Where it happened follows: the scene and stream.
  ErrorReporting::SetTitleSource(&Title);
  EXPECT_EXIT(FatalError("Movie Processor", "Could not load movie ROOOM:\r\nMissing file ROOOM."),
              ::testing::ExitedWithCode(1),
              "^Fatal error in Movie Processor: Could not load movie ROOOM: \\| Missing file ROOOM\\. "
              "\\(s12 \\(MainStream\\)\\)\n$");
  ErrorReporting::SetTitleSource(&FailingTitle);
  EXPECT_EXIT(FatalError("Outer", "first"), ::testing::ExitedWithCode(1), "^Fatal error in Outer: first\n$");
  ErrorReporting::SetTitleSource(nullptr);
  // The line on stderr is printable: no escape sequence reaches the terminal.
  EXPECT_EXIT(FatalError("Load", "game '\x1B]0;owned\x07\x1B[2J'"), ::testing::ExitedWithCode(1),
              "^Fatal error in Load: game '\\\\x1B]0;owned\\\\x07\\\\x1B\\[2J'\n$");
}

TEST(ErrorsHelpers, FormatRectAndFormat) {
  EXPECT_EQ(FormatRect({10, 20, 110, 70}), "(10, 20, 110, 70) - 100x50");
  EXPECT_EQ(FormatRect({5, 5, 0, 0}), "(5, 5, 0, 0) - -5x-5");
  EXPECT_EQ(Format("%05d|%s|%u", 7, "x", 4294967295u), "00007|x|4294967295");
}

}  // namespace
