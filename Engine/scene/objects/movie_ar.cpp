/*
 * Puts a movie into a scene and lets a clock, not the movie, decide which frame shows. Loading
 * checks the creation table, takes the movie from the processor and starts the clock on a clamped
 * frame range. Each run then advances the clock and seeks the movie to its frame; rendering draws
 * what the movie holds. Script writes act on the same clock, movie and flags, and those that touch
 * rectangles or visibility presume that loading succeeded.
 */
#include "scene/objects/movie_ar.h"

#include <algorithm>
#include <string_view>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "render/bink_movie.h"
#include "render/movie_processor.h"
#include "scene/objects/loop_field.h"
#include "scene/scripted_context.h"
#include "scene/values/matrix.h"

MovieAR::MovieAR(UI::EventHandler& context, CMovieProcessor* movies, std::function<double()> effectsVolume)
    : AR(kMetatable, context), movies_(movies), effectsVolume_(std::move(effectsVolume)) {}

MovieAR::~MovieAR() {
  // movie_ is still null here if EngLoad raised before LoadMovie returned, and Remove is called
  // all the same.
  if (movies_) movies_->Remove(movie_);
}

void MovieAR::EngLoad(lua_State* L) {
  lua_getfield(L, 1, "movie");
  if (lua_type(L, -1) != LUA_TSTRING) Lua::RaiseError(L, Format("MovieAR must be created with a %s parameter", "movie"));
  name_ = Lua::ToString(L, -1);
  lua_pop(L, 1);
  platform::IntRect onScreen;
  if (!Lua::GetRectField(L, "onScreen", onScreen, 1))
    Lua::RaiseError(L, Format("MovieAR must be created with an '%s' parameter", "onScreen"));
  Lua::CheckDrawnRect(L, onScreen, "onScreen");
  platform::IntRect source;
  Lua::GetRectField(L, "source", source, 1);
  Lua::CheckDrawnRect(L, source, "source");
  // -1 means "not given" and is replaced below by the loaded movie's own first or last frame. A
  // script that writes -1 gets the same; other negative numbers are clamped.
  int first = -1;
  int last = -1;
  Lua::GetIntegerField(L, "firstFrame", first, 1);
  Lua::GetIntegerField(L, "lastFrame", last, 1);
  Lua::GetNumberField(L, "volume", volume_, 1);
  Lua::GetBoolField(L, "pauseOnLastFrame", pauseOnLastFrame_, 1);
  Lua::GetBoolField(L, "visible", visible_, 1);
  // Read before LoadMovie, so a loop value of the wrong type raises before this object has taken a
  // movie.
  int plays = 1;
  GetLoopField(L, 1, plays);
  platform::Matrix transform;
  lua_getfield(L, 1, "transform");
  const bool hasTransform = !lua_isnil(L, -1);
  if (hasTransform) transform = Lua::Matrix::Check(L, lua_gettop(L));
  lua_pop(L, 1);
  Lua::GetColorField(L, "modColor", modColor_, 1);

  if (!movies_) Lua::RaiseError(L, Format("MovieAR cannot load %s: there are no movies here", name_.c_str()));
  // Drawing would stop the program over this; the script can still be told.
  // A movie that is shown already is checked before loading restarts it with
  // these rectangles: refused, they must not stay with its other object.
  if (const BinkMovie* shown = movies_->Find(name_)) CheckSizes(L, shown->SourceFor(source), onScreen);
  movie_ = movies_->LoadMovie(name_, &source, &onScreen, Scene::ScriptedContext::DescribeCaller(L));
  // The check above covers only a movie already shown. A fresh one is checked here, against the
  // source it reports after loading.
  CheckSizes(L, movie_->GetSourceRect(), onScreen);
  movie_->SetVisible(visible_);
  // volume_ holds the value already; the call passes it on now that movie_ exists.
  SetVolume(volume_);
  if (hasTransform) SetTransform(transform);

  const int movieFirst = movie_->GetFirstFrame();
  const int movieLast = movie_->GetLastFrame();
  if (first == -1) first = movieFirst;
  if (last == -1) last = movieLast;
  // In a ten-frame movie, firstFrame 50 becomes 9; firstFrame 5 with lastFrame 2 gives 5 to 5. The
  // inner max calls keep each upper bound from falling below its lower one, for which std::clamp
  // is undefined.
  first = std::clamp(first, 0, std::max(movieLast, 0));
  last = std::clamp(last, first, std::max(movieLast, first));
  clock_.Restart(last, first, 1, plays);
}

void MovieAR::CheckSizes(lua_State* L, const platform::IntRect& source, const platform::IntRect& onScreen) const {
  if (source.Width() == onScreen.Width() && source.Height() == onScreen.Height()) return;
  Lua::RaiseError(L, Format("Movie %s shows %dx%d pixels of its frame, but its onScreen is %dx%d", name_.c_str(),
                            source.Width(), source.Height(), onScreen.Width(), onScreen.Height()));
}

void MovieAR::SetVolume(double volume) {
  volume_ = volume;
  if (!movie_) return;
  movie_->SetVolume(volume);
  // The group volume is sampled on each call, so a later change of it reaches the movie through
  // this object only at the next SetVolume.
  if (effectsVolume_) movie_->SetGroupVolume(effectsVolume_());
}

void MovieAR::SeekToClock() {
  if (movie_ && movie_->GetCurrentFrame() != clock_.GetFrame()) movie_->Seek(clock_.GetFrame());
}

// Zero uses are as fatal as two, and zero is also the count when there is no processor.
void MovieAR::EngRunOnce() {
  const uint32_t uses = movies_ ? movies_->GetUseCount(movie_) : 0;
  if (uses != 1)
    FatalError("MovieAR::EngRunOnce",
               Format("Movie %s is referred to by %i AR's, but movies can only be referred to by one AR",
                      name_.c_str(), static_cast<int>(uses)));
}

void MovieAR::EngRun() {
  // The clock runs on while the object is invisible; only the seek is skipped.
  clock_.Advance(GetElapsedTime());
  if (visible_) SeekToClock();
  if (!clock_.IsFinished()) return;
  if (!pauseOnLastFrame_) {
    Done();
  } else if (!GetLocalPaused()) {
    // Paused first, so that OnPause already reads paused as true. The GetLocalPaused test above
    // keeps later runs from calling the hook again during the same pause.
    SetPaused(true);
    if (GetScriptState()) CallOverride("OnPause", 0, 0);
  }
}

void MovieAR::EngRender() const {
  if (visible_ && movie_) movie_->Render(modColor_, GetTransform());
}

bool MovieAR::EngReset(lua_State*) {
  SetPaused(false);
  clock_.Rewind();
  // Sought even while invisible, unlike in EngRun.
  SeekToClock();
  return true;
}

int MovieAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "movie") return Lua::PushString(L, name_);
  if (name == "onScreen") return Lua::Rect::Push(L, movie_->GetOnScreenRect());
  if (name == "source") return Lua::Rect::Push(L, movie_->GetSourceRect());
  if (name == "paused") return Lua::PushBool(L, GetLocalPaused());
  if (name == "pauseOnLastFrame") return Lua::PushBool(L, pauseOnLastFrame_);
  if (name == "visible") return Lua::PushBool(L, visible_);
  if (name == "frame") return Lua::PushInteger(L, clock_.GetFrame());
  if (name == "firstFrame") return Lua::PushInteger(L, clock_.GetFirstFrame());
  if (name == "lastFrame") return Lua::PushInteger(L, clock_.GetLastFrame());
  if (name == "frames") return Lua::PushInteger(L, clock_.GetFrameCount());
  if (name == "transform") return Lua::Matrix::Push(L, GetLocalTransform());
  if (name == "modColor") return Lua::PushColorValue(L, modColor_);
  // A read of "volume" ends here too: EngSetField leaves that value in the script table.
  return 0;
}

int MovieAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "onScreen") {
    const platform::IntRect onScreen = Lua::CheckDrawnRectValue(L, 3, "onScreen");
    // Checked before SetRects, so a refused rectangle changes nothing.
    CheckSizes(L, movie_->GetSourceRect(), onScreen);
    movie_->SetRects(nullptr, &onScreen);
  } else if (name == "source") {
    platform::IntRect source = Lua::CheckDrawnRectValue(L, 3, "source");
    // Checked as the movie will take it: an empty source is the whole frame.
    const platform::IntRect before = movie_->GetSourceRect();
    movie_->SetRects(&source, nullptr);
    const platform::IntRect taken = movie_->GetSourceRect();
    if (taken.Width() != movie_->GetOnScreenRect().Width() || taken.Height() != movie_->GetOnScreenRect().Height()) {
      // The old source goes back before CheckSizes raises, since nothing after the raise would
      // run.
      movie_->SetRects(&before, nullptr);
      CheckSizes(L, taken, movie_->GetOnScreenRect());
    }
  } else if (name == "volume") {
    SetVolume(luaL_checknumber(L, 3));
    return -1;  // kept in the script table too, where scripts read it
  } else if (name == "paused") {
    SetPaused(Lua::CheckBool(L, 3));
  } else if (name == "pauseOnLastFrame") {
    pauseOnLastFrame_ = Lua::CheckBool(L, 3);
  } else if (name == "visible") {
    visible_ = Lua::CheckBool(L, 3);
    movie_->SetVisible(visible_);
    // The clock may have moved while seeks were skipped, so the movie catches up at once.
    if (visible_) SeekToClock();
  } else if (name == "frame") {
    clock_.SetFrame(Lua::CheckInteger(L, 3));
    if (visible_) SeekToClock();
  } else if (name == "transform") {
    SetTransform(Lua::Matrix::Check(L, 3));
  } else if (name == "modColor") {
    modColor_ = Lua::CheckColorValue(L, 3);
  } else {
    return -1;
  }
  return 0;
}
