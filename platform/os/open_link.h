#pragma once
// Opening a link (a web address, a document) with the desktop's own handler.
// No shell ever sees the text: it goes as one argument to the desktop's
// opener.

#include <string_view>

namespace platform {

// Whether `text` (code page 1252) may be handed to the desktop's opener: not
// empty, no control characters, and not starting with '-' (an opener would
// read that as one of its options).
bool IsOpenableLink(std::string_view text);

// Asks the desktop to open `text`; true when it accepted. False, without
// asking, for a text that IsOpenableLink refuses.
bool OpenLink(std::string_view text);

}  // namespace platform
