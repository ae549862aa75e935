#include "platform/audio/sdl/sdl_output.h"

#include <SDL.h>

#include "platform/audio/mixer.h"

namespace platform::audio {

namespace {

class SdlOutput final : public Output {
 public:
  ~SdlOutput() override { Close(); }

  bool Open(Mixer& mixer) override {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlOutput::Callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      error_ = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    description_ = std::string("SDL audio (") + (driver ? driver : "?") + ")";
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::string Description() const override { return description_; }
  std::string Error() const override { return error_; }

 private:
  static void Callback(void* userdata, Uint8* stream, int bytes) {
    static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(bytes) / 4);
  }

  SDL_AudioDeviceID device_ = 0;
  std::string description_;
  std::string error_;
};

}  // namespace

std::unique_ptr<Output> CreateSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace platform::audio
