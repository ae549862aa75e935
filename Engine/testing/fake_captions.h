#pragma once
// A caption board that records what it was asked: keys with a text are
// those in `texts`; every caption shown or cleared takes the next id.

#include <map>
#include <string>
#include <vector>

#include "sound/captions.h"

class FakeCaptions final : public CaptionBoard {
 public:
  int32_t ShowCC(const std::string& key, bool noCaption) override {
    if (noCaption || (!key.empty() && !texts.count(key))) return -1;
    shown = key.empty() ? "" : texts[key];
    return ++last;
  }
  void ClearCC() override {
    shown.clear();
    ++clears;
    ++last;
  }
  int32_t LastCaptionId() const override { return last; }

  std::map<std::string, std::string> texts;
  std::string shown;
  int32_t last = -1;
  int clears = 0;
};
