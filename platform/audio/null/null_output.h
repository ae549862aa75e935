#pragma once
// An output that never pulls: the caller mixes by hand (Mixer::Mix) and
// reads what was mixed.

#include <memory>

#include "platform/audio/output.h"

namespace platform::audio {

class NullOutput final : public Output {
 public:
  bool Open(Mixer& mixer) override;
  void Close() override { mixer_ = nullptr; }
  std::string Description() const override { return "null"; }
  std::string Error() const override { return {}; }
  // The mixer while open, else null.
  Mixer* OpenMixer() const { return mixer_; }

 private:
  Mixer* mixer_ = nullptr;
};

}  // namespace platform::audio
