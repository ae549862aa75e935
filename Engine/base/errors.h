#pragma once
// The engine's one way to report trouble, and its trace file.
//
// A report names an optional module (where it happened) and a message. It is
// always written to the debug log; with "DebugOutput" on, a fatal report is
// shown in a message box and a warning in the game's "ErrorDialog". A warning
// also goes to stderr, each different text once. A fatal error is reported
// once, then the process ends with a non-zero exit code and one line on
// stderr.

#include <functional>
#include <string>
#include <string_view>

#include "platform/os/rect.h"

// One log line, "%05d %04d:%02d:%02d.%03d:  %s\n" (line counter, UTC time of
// day, text), flushed at once. Nothing unless "DebugOutput" is on and the log
// is open.
void WriteDebugLog(std::string_view text);

// Either text may be null.
void ReportError(const char* module, const char* message, bool fatal);
void ReportWarning(const char* module, const char* message);
inline void ReportWarning(const std::string& module, const std::string& message) {
  ReportWarning(module.c_str(), message.c_str());
}
// A warning with only a message and no module.
inline void ReportWarning(const std::string& message) { ReportWarning(message.c_str(), nullptr); }
// A mistake in a game's scripts that the engine gets over and only the
// game's maker needs to hear of (a key no object reads, a font never
// declared): with "DebugOutput" on, a warning, each text once a run, however
// often the script makes it again.
void ReportScriptMistake(const std::string& module, const std::string& message);

[[noreturn]] void FatalError(const char* module, const char* message);
[[noreturn]] inline void FatalError(const std::string& module, const std::string& message) {
  FatalError(module.c_str(), message.c_str());
}

// "(%d, %d, %d, %d) - %dx%d": left, top, right, bottom, width, height.
std::string FormatRect(const platform::IntRect& rect);

// printf-style formatting into a std::string, for messages.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The state the reports depend on. The application sets the switch and opens
// the log at boot; later modules plug in what they own.
namespace ErrorReporting {

void SetDebugOutput(bool on);
bool DebugOutput();

// Creates the log anew; false when it cannot be opened (errno says why).
bool OpenLog(const std::string& path);
void CloseLog();
bool LogIsOpen();

// The text appended to every report: the scene stack's title. `owner` is who
// set it: ClearTitleSource takes the source away only from its owner.
void SetTitleSource(std::function<std::string()> source, const void* owner = nullptr);
void ClearTitleSource(const void* owner);
// Shows a warning's text in the game's UI (the "ErrorDialog").
void SetWarningPresenter(std::function<void(const std::string& text)> presenter);
// Called before a fatal message box (the renderer leaves full screen).
void SetBeforeFatalBox(std::function<void()> hook);

// Tests: instead of ending the process, a fatal error calls `handler` after
// reporting (the handler throws). Null restores the normal end. Also clears
// the once-only guard so each test sees a first fatal error.
void SetFatalHandlerForTesting(void (*handler)(const std::string& module, const std::string& message));
// Tests: back to a fresh process's state (no log, counter 0, switch off, no hooks).
void ResetForTesting();

}  // namespace ErrorReporting
