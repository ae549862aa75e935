#pragma once
// A movie in a scene: its frames are shown at 15 a second of scene time,
// whatever the movie's own rate, over a range of frames for a number of plays
// ("loop", true = endless); at the end the object is done, or with
// pauseOnLastFrame pauses on the last frame and calls "OnPause".
//
//   cut = AR:Movie{ movie = "Harbour", onScreen = Rect:New(0, 0, 320, 240),
//                   loop = 2, pauseOnLastFrame = true, volume = 0.5 }
//
// The part of the frame shown ("source", the whole frame by default) and
// "onScreen" must have the same size. A movie may belong to one object only.
// The movie's sound plays at "volume" times the effects volume group's.

#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <string>

#include "base/frame_clock.h"
#include "platform/os/rect.h"
#include "scene/ar.h"

class BinkMovie;
class CMovieProcessor;

class MovieAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.Movie";
  static constexpr double kFramesPerSecond = 15.0;
  static constexpr double kDefaultVolume = 0.85;

  // Movies are loaded from `movies`; null: every load is refused.
  // `effectsVolume` answers the effects group's volume (0..1; none: 1).
  MovieAR(UI::EventHandler& context, CMovieProcessor* movies, std::function<double()> effectsVolume = {});
  // Gives the movie back.
  ~MovieAR() override;

  const BinkMovie* Movie() const { return movie_; }
  const PlaybackClock& Clock() const { return clock_; }
  // The last volume given, before any group's scaling.
  double Volume() const { return volume_; }

 protected:
  void EngRunOnce() override;
  void EngRun() override;
  void EngRender() const override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State* L) override;

 private:
  // Raises the script error unless the shown part of the frame and onScreen
  // have the same size.
  void CheckSizes(lua_State* L, const platform::IntRect& source, const platform::IntRect& onScreen) const;
  void SetVolume(double volume);
  // Shows the clock's frame unless the movie shows it already.
  void SeekToClock();

  CMovieProcessor* movies_;
  std::function<double()> effectsVolume_;
  BinkMovie* movie_ = nullptr;
  std::string name_;
  uint32_t modColor_ = 0xFFFFFFFF;
  PlaybackClock clock_{kFramesPerSecond};
  double volume_ = kDefaultVolume;
  bool pauseOnLastFrame_ = false;
  bool visible_ = true;
};
