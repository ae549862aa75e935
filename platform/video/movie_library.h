#pragma once
// The movie library (libqvvideo.so), loaded on first use and kept for the
// life of the process: decoders made by it may live until exit.

#include <string>

#include "platform/video/movie_backend.h"

namespace platform {

struct MovieLibrary {
  OpenMovieBackendFunction open = nullptr;
  OpenMovieSoundFunction openSound = nullptr;
  std::string error;  // why `open` or `openSound` is null

  // Loads it the first time (also when threads race to it).
  static const MovieLibrary& Get();
};

}  // namespace platform
