#pragma once
// Every open movie, shared by upper-cased name with use counts: loaded by
// scene objects, updated once a frame, paused and resumed with the scene
// stack's viewport, and deleted when a game is loaded or a new one started.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/rect.h"
#include "qvui/render/named_registry.h"
#include "render/bink_movie.h"

struct Settings;

class CMovieProcessor {
 public:
  // Movie files are looked for in the video folders of `settings`, read at
  // each load; their pictures are surfaces of `surfaces`.
  CMovieProcessor(const Settings& settings, SurfaceContextPtr surfaces);
  ~CMovieProcessor();
  CMovieProcessor(const CMovieProcessor&) = delete;
  CMovieProcessor& operator=(const CMovieProcessor&) = delete;

  // The movie of `name` with one more use: a loaded one is restarted with
  // the rectangles given, any other opened. A movie that cannot be opened is
  // fatal; the report ends with `askedBy`, who wanted it ("scene s1 at
  // s1.lua:6"), when that is given.
  BinkMovie* LoadMovie(const std::string& name, const platform::IntRect* source, const platform::IntRect* onScreen,
                       const std::string& askedBy = {});
  // The loaded movie of `name`, left as it is; null when it is not loaded.
  const BinkMovie* Find(const std::string& name) const;
  // Gives back one use; the movie is deleted with its last. Null does nothing.
  void Remove(BinkMovie* movie);
  // The uses of the movie's name; 0 when it is not loaded here.
  uint32_t GetUseCount(const BinkMovie* movie) const;
  // Every movie's update; `noAdvance` while the scene stack is paused.
  void UpdateAll(bool noAdvance);
  // Pauses every playing movie and remembers it; ResumeAll plays those again
  // and forgets them.
  void PauseAll();
  void ResumeAll();
  void DeleteAll();
  // Movies' sound tracks play on voices of `device` from now on, those of
  // the movies open and those opened later; a device without a mixer
  // silences them and gives their voices back.
  void SetSoundDevice(const MovieSoundDevice& device);
  // The movies' sound group's volume (0 .. 1), re-applied to every open
  // movie; each keeps its own volume.
  void SetGroupVolume(double volume);
  // Holds every movie's sound where it is (the window lost the focus); each
  // plays on when its pictures move again.
  void HoldSound();
  // Appends one line per movie, "<name> - Frame <n>", with " (paused)" when
  // paused; answers how many.
  int32_t GetStatusLines(std::vector<std::string>& lines);

 private:
  const Settings& settings_;
  SurfaceContextPtr surfaces_;
  NamedRegistry<BinkMovie> movies_;
  std::vector<BinkMovie*> paused_;
  MovieSoundDevice sound_;
};
