/*
 * Loads the shared movie library once per process and hands out its two entry points. Get runs the
 * loading on its first call and returns that same result from then on, so a failure is not
 * retried. The handle is not closed, because the function pointers lead into the library.
 */
#include "platform/video/movie_library.h"

#include <dlfcn.h>

#include <filesystem>

namespace platform {
namespace {

// The library beside this one (the program's folder), else wherever the
// loader finds it.
MovieLibrary LoadMovieLibrary() {
  MovieLibrary library;
  std::string path = kMovieLibraryName;
  Dl_info self{};
  // Asking dladdr about a function of this module yields the file the module was loaded from.
  if (dladdr(reinterpret_cast<void*>(&LoadMovieLibrary), &self) && self.dli_fname) {
    const std::filesystem::path beside = std::filesystem::path(self.dli_fname).parent_path() / kMovieLibraryName;
    std::error_code ignored;
    if (std::filesystem::exists(beside, ignored)) path = beside.string();
  }
  // RTLD_NOW reports unresolved functions here, through dlerror, and not at some later call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    library.error = std::string("Could not load the movie library ") + kMovieLibraryName + ": " + (why ? why : "");
    return library;
  }
  library.open = reinterpret_cast<OpenMovieBackendFunction>(dlsym(handle, kOpenMovieBackendSymbol));
  library.openSound = reinterpret_cast<OpenMovieSoundFunction>(dlsym(handle, kOpenMovieSoundSymbol));
  if (!library.open || !library.openSound)
    library.error = std::string("The movie library ") + kMovieLibraryName + " has no decoder";
  return library;
}

}  // namespace

const MovieLibrary& MovieLibrary::Get() {
  static const MovieLibrary library = LoadMovieLibrary();
  return library;
}

}  // namespace platform
