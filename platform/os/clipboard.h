#pragma once
// The desktop's clipboard, holding text. Text here is code page 1252, as
// everywhere in the engine; the desktop's clipboard speaks UTF-8, and the
// conversion happens at this edge.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Clipboard {
 public:
  virtual ~Clipboard();

  // Replaces the clipboard's content with `text` (up to its first zero
  // byte). False when the clipboard cannot be had.
  virtual bool SetText(std::string_view text) = 0;
  // The clipboard's text; none when it holds no text or cannot be had.
  virtual std::optional<std::string> GetText() = 0;
};

// What the desktop's clipboard holds for code-page-1252 text, and back.
// Characters that code page 1252 has no form for come back as '?'.
std::string ClipboardTextFromCp1252(std::string_view text);
std::string Cp1252FromClipboardText(std::string_view utf8);

// Over SDL's clipboard, which needs SDL's video subsystem: without it the
// clipboard cannot be had.
class SdlClipboard final : public Clipboard {
 public:
  bool SetText(std::string_view text) override;
  std::optional<std::string> GetText() override;
};

}  // namespace platform
