/*
 * Screens a link, converts it to UTF-8 and hands it to SDL_OpenURL, which returns 0 on success.
 */
#include "platform/os/open_link.h"

#include <SDL.h>

#include <string>

#include "platform/os/codepage.h"

namespace platform {

bool IsOpenableLink(std::string_view text) {
  if (text.empty() || text.front() == '-') return false;
  // Without the cast, a signed char such as 0xE9 would be negative and be refused.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

bool OpenLink(std::string_view text) {
  if (!IsOpenableLink(text)) return false;
  const std::string link = Cp1252ToUtf8(text);
  return SDL_OpenURL(link.c_str()) == 0;
}

}  // namespace platform
