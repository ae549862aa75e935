/*
 * Converts text between code page 1252 and UTF-8 on its way to and from SDL's clipboard. Both
 * directions first check that SDL's video subsystem is running.
 */
#include "platform/os/clipboard.h"

#include <SDL.h>

#include "platform/os/codepage.h"

namespace platform {

Clipboard::~Clipboard() = default;

std::string ClipboardTextFromCp1252(std::string_view text) {
  // The desktop's text ends at the first zero byte, as a C string does.
  return Cp1252ToUtf8(text.substr(0, text.find('\0')));
}

std::string Cp1252FromClipboardText(std::string_view utf8) { return Utf8ToCp1252(utf8, '?'); }

bool SdlClipboard::SetText(std::string_view text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  // SDL reports success as 0.
  return SDL_SetClipboardText(ClipboardTextFromCp1252(text).c_str()) == 0;
}

std::optional<std::string> SdlClipboard::GetText() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return std::nullopt;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return std::nullopt;
  // The conversion makes its own string, so SDL's buffer can be freed straight after.
  std::string text = Cp1252FromClipboardText(utf8);
  SDL_free(utf8);
  return text;
}

}  // namespace platform
