#pragma once
// The SDL2 audio device: 44100 Hz 16-bit stereo, fed by SDL's callback
// thread straight from the mixer (under the mixer's lock only). The driver is
// SDL's choice, or SDL_AUDIODRIVER's: "dummy" plays nothing, "disk" writes
// everything played to SDL_DISKAUDIOFILE.

#include <memory>

#include "platform/audio/output.h"

namespace platform::audio {

std::unique_ptr<Output> CreateSdlOutput();

}  // namespace platform::audio
