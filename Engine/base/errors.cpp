#include "base/errors.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/codepage.h"
#include "platform/os/files.h"
#include "platform/os/message_box.h"

namespace {

struct ReportingState {
  bool debugOutput = false;
  FILE* log = nullptr;
  unsigned lineCounter = 0;
  bool fatalGuard = false;
  std::function<std::string()> titleSource;
  const void* titleOwner = nullptr;
  std::function<void(const std::string&)> warningPresenter;
  std::function<void()> beforeFatalBox;
  void (*fatalHandler)(const std::string&, const std::string&) = nullptr;
  // The warning lines already written to stderr, and whether the bound on
  // them was reached.
  std::unordered_set<std::string> echoedWarnings;
  bool echoBoundReached = false;
  // The script mistakes reported already (module and message).
  std::unordered_set<std::string> reportedMistakes;
  // A fatal error's stderr line while the title for it is asked for.
  std::string pendingFatalLine;
};

// Warnings on stderr are each written once: a script that fails every frame
// must not flood the terminal. Past this many different texts, the rest go
// only to the log, which stderr says once.
constexpr size_t kMaxEchoedWarnings = 1000;

ReportingState g_state;

// "Error: <message>", "Module: <module>" and the stack's title, each of the
// first two followed by `separator`.
std::string ComposeReport(const char* module, const char* message, const std::string& title, const char* separator) {
  std::string text;
  if (message) text += std::string("Error: ") + message + separator;
  if (module) text += std::string("Module: ") + module + separator;
  return text + title;
}

// "<kind> in <module>: <message>" for stderr.
std::string ReportLine(const char* kind, const char* module, const char* message) {
  std::string line = kind;
  if (module) line += std::string(" in ") + module;
  return line + ": " + (message ? message : "");
}

// " (<where>)" after a line on stderr: the scene stack's title (the scene
// and stream), when there is one.
std::string WhereSuffix() {
  if (!g_state.titleSource) return {};
  const std::string title = g_state.titleSource();
  return title.empty() ? std::string() : " (" + title + ")";
}

// A warning's line on stderr, once per text.
void EchoWarning(const char* module, const char* message) {
  const std::string line = ReportLine("Warning", module, message) + WhereSuffix();
  if (g_state.echoedWarnings.count(line)) return;
  if (g_state.echoedWarnings.size() >= kMaxEchoedWarnings) {
    if (!g_state.echoBoundReached)
      platform::PrintErrorLine("Too many different warnings: the rest are only in the debug log");
    g_state.echoBoundReached = true;
    return;
  }
  g_state.echoedWarnings.insert(line);
  platform::PrintErrorLine(line);
}

}  // namespace

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

namespace {

// One entry of the log. `text` is printable already: the line breaks it
// still holds are the report's own.
void WriteLogEntry(const std::string& text) {
  if (!g_state.debugOutput || !g_state.log) return;
  platform::WallTime now = platform::WallClockUtc();
  std::fprintf(g_state.log, "%05d %04d:%02d:%02d.%03d:  %s\n", static_cast<int>(g_state.lineCounter), now.hour,
               now.minute, now.second, now.millisecond, text.c_str());
  std::fflush(g_state.log);
  ++g_state.lineCounter;
}

}  // namespace

void WriteDebugLog(std::string_view text) {
  // Names and texts from files may hold any byte: a line break among them
  // would start a line of the log's own form, so it is written out too.
  if (g_state.debugOutput && g_state.log) WriteLogEntry(platform::PrintableText(text));
}

void ReportError(const char* module, const char* message, bool fatal) {
  const std::string title = g_state.titleSource ? g_state.titleSource() : std::string();
  if (fatal) {
    // In the log only the report's own line breaks stay, those between its
    // parts: a line break in a name or text from a file is written out.
    const std::string printableModule = module ? platform::PrintableText(module) : std::string();
    const std::string printableMessage = message ? platform::PrintableText(message) : std::string();
    WriteLogEntry(ComposeReport(module ? printableModule.c_str() : nullptr,
                                message ? printableMessage.c_str() : nullptr, platform::PrintableText(title),
                                "\r\n"));
  } else {
    // A warning is one plain log line: the dialog's line-break markup would
    // show in the log as it stands.
    std::string line = ComposeReport(module, message, title, " - ");
    if (line.ends_with(" - ")) line.resize(line.size() - 3);
    WriteLogEntry(platform::PrintableText(line));
    EchoWarning(module, message);
  }
  if (!g_state.debugOutput) return;
  // A fatal report is the message box's text, lines and all; a warning's
  // text is the error dialog's, whose line breaks are markup. Text from
  // files reaches neither with its control bytes.
  const std::string text =
      platform::PrintableText(ComposeReport(module, message, title, fatal ? "\r\n" : "<n>"), "\r\n");
  if (fatal) {
    if (g_state.beforeFatalBox) g_state.beforeFatalBox();
    platform::ShowMessageBoxOnDisplay("Fatal Error", text, platform::MessageBoxIcon::Error);
  } else if (g_state.warningPresenter) {
    g_state.warningPresenter(text);
  }
}

void ReportWarning(const char* module, const char* message) {
  // With one text only, that text is the message and no module is named.
  if (!message) ReportError(nullptr, module, false);
  else ReportError(module, message, false);
}

void ReportScriptMistake(const std::string& module, const std::string& message) {
  if (!g_state.debugOutput) return;
  // Bounded like the lines on stderr: a script may make endless new texts.
  if (g_state.reportedMistakes.size() >= kMaxEchoedWarnings) return;
  if (!g_state.reportedMistakes.insert(module + '\n' + message).second) return;
  ReportWarning(module, message);
}

void FatalError(const char* module, const char* message) {
  if (!g_state.fatalGuard) {
    g_state.fatalGuard = true;
    // The stderr line comes first so that it is there even when the report
    // itself fails into another fatal error.
    if (!g_state.fatalHandler) {
      const std::string line = ReportLine("Fatal error", module, message);
      // The title may itself fail into a fatal error, which then prints the
      // line without it.
      g_state.pendingFatalLine = line;
      const std::string where = WhereSuffix();
      g_state.pendingFatalLine.clear();
      platform::PrintErrorLine(line + where);
    }
    ReportError(module, message, true);
    if (g_state.fatalHandler) {
      g_state.fatalGuard = false;  // each trapped fatal error is a first one
      g_state.fatalHandler(module ? module : "", message ? message : "");
    }
  }
  // The process simply ends: no destructors, no settings or attic written.
  if (!g_state.pendingFatalLine.empty()) platform::PrintErrorLine(g_state.pendingFatalLine);
  if (g_state.log) std::fflush(g_state.log);
  ::_exit(1);
}

std::string FormatRect(const platform::IntRect& r) {
  return Format("(%d, %d, %d, %d) - %dx%d", r.left, r.top, r.right, r.bottom, r.Width(), r.Height());
}

namespace ErrorReporting {

void SetDebugOutput(bool on) { g_state.debugOutput = on; }
bool DebugOutput() { return g_state.debugOutput; }

bool OpenLog(const std::string& path) {
  CloseLog();
  // The player's folder is the player's: a link planted as the log must not
  // make the engine truncate what it points to. On failure errno is the
  // reason, for the caller's message.
  errno = 0;
  g_state.log = platform::CreateFileForWriting(path);
  if (!g_state.log && errno == 0) errno = EIO;
  return g_state.log != nullptr;
}

void CloseLog() {
  if (g_state.log) std::fclose(g_state.log);
  g_state.log = nullptr;
}

bool LogIsOpen() { return g_state.log != nullptr; }

void SetTitleSource(std::function<std::string()> source, const void* owner) {
  g_state.titleSource = std::move(source);
  g_state.titleOwner = owner;
}

void ClearTitleSource(const void* owner) {
  if (g_state.titleOwner != owner) return;
  g_state.titleSource = nullptr;
  g_state.titleOwner = nullptr;
}
void SetWarningPresenter(std::function<void(const std::string&)> presenter) {
  g_state.warningPresenter = std::move(presenter);
}
void SetBeforeFatalBox(std::function<void()> hook) { g_state.beforeFatalBox = std::move(hook); }

void SetFatalHandlerForTesting(void (*handler)(const std::string&, const std::string&)) {
  g_state.fatalHandler = handler;
  g_state.fatalGuard = false;
}

void ResetForTesting() {
  CloseLog();
  auto handler = g_state.fatalHandler;
  g_state = ReportingState{};
  g_state.fatalHandler = handler;
}

}  // namespace ErrorReporting
