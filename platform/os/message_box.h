#pragma once
// Message boxes for start-up failures and fatal errors. Texts are code page
// 1252. Each box is also a line on stderr; without a display it is only that.
// A box runs in a child process that never outlives the program, and a
// signal asking the program to end (SIGTERM, SIGINT, SIGHUP) while a box is
// up closes the box and ends the program by that signal.

#include <string>

namespace platform {

enum class MessageBoxIcon { Information, Warning, Error };

void ShowMessageBox(const std::string& title, const std::string& text, MessageBoxIcon icon);

// Shows the box only when there is a display; false when there is none or the
// box could not be shown. For callers that print their own line instead.
bool ShowMessageBoxOnDisplay(const std::string& title, const std::string& text, MessageBoxIcon icon);

// The text on one line, for stderr: line breaks become " | ".
std::string SingleLine(const std::string& text);

// Writes a code page 1252 text to stderr as one line of UTF-8, its control
// bytes escaped (PrintableText) and its line breaks as SingleLine makes them;
// flushed at once. Every line the program prints about trouble goes here.
void PrintErrorLine(const std::string& text);

}  // namespace platform
