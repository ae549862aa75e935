#include "platform/os/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/os/codepage.h"

namespace platform {
namespace {

bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace

std::string SingleLine(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      if (i + 1 < text.size()) out += " | ";
      continue;
    }
    out += text[i];
  }
  return out;
}

bool ShowMessageBoxOnDisplay(const std::string& title, const std::string& text, MessageBoxIcon icon) {
  if (!HasDisplay()) return false;
  Uint32 flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                 : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                   : SDL_MESSAGEBOX_INFORMATION;
  return SDL_ShowSimpleMessageBox(flags, Cp1252ToUtf8(title).c_str(), Cp1252ToUtf8(text).c_str(), nullptr) == 0;
}

void ShowMessageBox(const std::string& title, const std::string& text, MessageBoxIcon icon) {
  if (ShowMessageBoxOnDisplay(title, text, icon)) return;
  std::fprintf(stderr, "%s: %s\n", Cp1252ToUtf8(title).c_str(), SingleLine(Cp1252ToUtf8(text)).c_str());
  std::fflush(stderr);
}

}  // namespace platform
