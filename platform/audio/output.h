#pragma once
// Where the mixer's sound goes. Backends: audio/sdl (the SDL2 audio device,
// whose callback pulls from the mixer on its own thread), audio/file (a
// recording kept at the wall clock's pace) and audio/null (nothing pulls:
// tests call Mixer::Mix themselves).

#include <memory>
#include <string>

namespace platform::audio {

class Mixer;

class Output {
 public:
  virtual ~Output();
  // Starts pulling from `mixer`, which must outlive the output or its Close.
  // False, with Error() set, when no device can be opened.
  virtual bool Open(Mixer& mixer) = 0;
  // Stops pulling; the mixer is no longer touched afterwards.
  virtual void Close() = 0;
  // What the device is, for the log.
  virtual std::string Description() const = 0;
  virtual std::string Error() const = 0;
};

}  // namespace platform::audio
