#include "platform/audio/sdl/sdl_output.h"

#include <SDL.h>

#include <system_error>
#include <thread>

#include "platform/audio/mixer.h"

namespace platform::audio {

namespace {

class SdlOutput final : public Output {
 public:
  ~SdlOutput() override {
    Close();
    FinishClosing();
  }

  bool Open(Mixer& mixer) override {
    Close();
    FinishClosing();
    // SDL raises its sound thread as far as the process may: with the right
    // to, to a niceness of -20, where the thread weighs 87 times the others
    // and takes most of the process's share of a busy machine from them, even
    // while it sleeps (start-up and frames waited for the CPU). A real-time
    // thread stands outside those shares; where the system gives none, the
    // sound thread runs like the others. The variable of the same name in the
    // environment still decides.
    SDL_SetHintWithPriority(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1", SDL_HINT_DEFAULT);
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

  // Once the device is paused the callback never runs again, so the mixer is
  // free at once. Closing the device waits for SDL's thread, which first lets
  // two buffers' time go by (46 ms) for the sound to drain: that wait runs on
  // a thread of its own, beside whatever the caller does next, until the
  // next Open or the output's end.
  void Close() override {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);  // waits for a running callback
    const SDL_AudioDeviceID device = device_;
    device_ = 0;
    try {
      closing_ = std::thread([device] { SDL_CloseAudioDevice(device); });
    } catch (const std::system_error&) {  // no thread to be had: close here
      SDL_CloseAudioDevice(device);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }

  std::string Description() const override { return description_; }
  std::string Error() const override { return error_; }

 private:
  static void Callback(void* userdata, Uint8* stream, int bytes) {
    static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(bytes) / 4);
  }

  // Waits for a device being closed; the audio subsystem goes with it.
  void FinishClosing() {
    if (!closing_.joinable()) return;
    closing_.join();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  SDL_AudioDeviceID device_ = 0;
  std::thread closing_;
  std::string description_;
  std::string error_;
};

}  // namespace

std::unique_ptr<Output> CreateSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace platform::audio
