/*
 * Opens a movie on the first request for its name and hands the same object to later callers,
 * counting uses in a registry keyed by the upper-cased name. Calls that concern every movie walk
 * the registry with its own cursor, which each resets first, so one walk must not run inside
 * another. The paused list holds plain pointers to registry movies, so whatever deletes a movie
 * must also drop its entry there. The sound device is remembered for movies opened later.
 */
#include "render/movie_processor.h"

#include <memory>

#include "base/errors.h"
#include "base/names.h"

CMovieProcessor::CMovieProcessor(const Settings& settings, SurfaceContextPtr surfaces)
    : settings_(settings), surfaces_(std::move(surfaces)) {}

CMovieProcessor::~CMovieProcessor() { DeleteAll(); }

BinkMovie* CMovieProcessor::LoadMovie(const std::string& name, const platform::IntRect* source,
                                      const platform::IntRect* onScreen, const std::string& askedBy) {
  const std::string key = MakeUpperCopy(name);
  if (BinkMovie* shared = movies_.AddRef(key)) {
    // The movie is one object for all its users, so this restart also changes the rectangles and
    // position for callers already holding it.
    shared->Start(source, onScreen, 1, BinkMovie::kFirstFrame, BinkMovie::kLastFrame);
    return shared;
  }
  std::unique_ptr<BinkMovie> movie = BinkMovie::Open(surfaces_, settings_, key, source, onScreen);
  if (!movie)
    FatalError("Movie Processor",
               Format("Could not load movie %s:\r\n%s", key.c_str(), BinkMovie::GetLastError().c_str()) +
                   (askedBy.empty() ? "" : "\r\nAsked for by " + askedBy));
  // The registry keeps the movie beyond this call, so the pointer to return is taken while the
  // unique_ptr still has it.
  BinkMovie* opened = movie.get();
  if (sound_.mixer) opened->AttachSound(sound_);
  movies_.Insert(movie);
  return opened;
}

const BinkMovie* CMovieProcessor::Find(const std::string& name) const { return movies_.Find(MakeUpperCopy(name)); }

void CMovieProcessor::Remove(BinkMovie* movie) {
  if (!movie) return;
  // Forgotten before the release, which may delete the movie and would leave ResumeAll a dangling
  // pointer.
  std::erase(paused_, movie);
  movies_.Release(movie);
}

uint32_t CMovieProcessor::GetUseCount(const BinkMovie* movie) const {
  return movie ? movies_.UseCount(movie->GetName()) : 0;
}

void CMovieProcessor::UpdateAll(bool noAdvance) {
  movies_.ResetCursor();
  while (BinkMovie* movie = movies_.Next()) movie->Update(noAdvance);
}

void CMovieProcessor::PauseAll() {
  movies_.ResetCursor();
  // Movies already paused or stopped are passed over, so ResumeAll leaves them alone and a
  // repeated call adds no duplicates.
  while (BinkMovie* movie = movies_.Next())
    if (movie->IsPlaying()) {
      movie->Pause();
      paused_.push_back(movie);
    }
}

void CMovieProcessor::ResumeAll() {
  for (BinkMovie* movie : paused_) movie->Resume();
  paused_.clear();
}

void CMovieProcessor::DeleteAll() {
  paused_.clear();
  movies_.Clear();
}

void CMovieProcessor::SetSoundDevice(const MovieSoundDevice& device) {
  sound_ = device;
  movies_.ResetCursor();
  while (BinkMovie* movie = movies_.Next()) {
    if (device.mixer)
      movie->AttachSound(device);
    else
      movie->DetachSound();
  }
}

void CMovieProcessor::SetGroupVolume(double volume) {
  movies_.ResetCursor();
  while (BinkMovie* movie = movies_.Next()) movie->SetGroupVolume(volume);
}

void CMovieProcessor::HoldSound() {
  movies_.ResetCursor();
  while (BinkMovie* movie = movies_.Next())
    if (MovieSoundStream* sound = movie->GetSound()) sound->Hold();
}

int32_t CMovieProcessor::GetStatusLines(std::vector<std::string>& lines) {
  int32_t count = 0;
  movies_.ResetCursor();
  while (BinkMovie* movie = movies_.Next()) {
    lines.push_back(movie->GetName() + " - Frame " + std::to_string(movie->GetCurrentFrame()) +
                    (movie->IsPaused() ? " (paused)" : ""));
    ++count;
  }
  return count;
}
