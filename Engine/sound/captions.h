#pragma once
// Closed captions as the sound code needs them: show the text of a key and
// learn its caption id, and clear a caption only while it is the latest one.
// Every caption shown or cleared takes the next id.

#include <cstdint>
#include <string>

class CaptionBoard {
 public:
  // Shows the text of `key` (an empty key shows the empty text); -1, showing
  // nothing, when noCaption is set or the key has no text.
  virtual int32_t ShowCC(const std::string& key, bool noCaption) = 0;
  // Clears the caption (this too takes an id).
  virtual void ClearCC() = 0;
  virtual int32_t LastCaptionId() const = 0;

  // Clears the caption `id` when nothing was shown or cleared since; true then.
  bool ClearIfLatest(int32_t id) {
    if (id < 0 || id != LastCaptionId()) return false;
    ClearCC();
    return true;
  }

 protected:
  ~CaptionBoard() = default;
};
