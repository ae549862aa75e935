#pragma once
// The sample game played in this process step by step, each step waiting
// for what the game shows before it acts: on played_game.h's clock, 50 ms a
// frame.
//
//   played::Steps play({{"the gallery", played::InMain(app, "s0"), [] { played::Click(455, 320); }}, ...});
//   EXPECT_EQ(played::Play(app, play, 600), 0);  // played_fixture.h
//   ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "played_game.h"

namespace played {

// One step of the player's part: once `ready` holds (and at least two frames
// after the step before, so that its clicks have arrived and been drawn),
// `act` runs.
struct Step {
  const char* what;
  std::function<bool()> ready;
  std::function<void()> act;
};

// A press now and its release a frame later, as a hand clicks.
inline std::optional<SDL_Point>& PendingRelease() {
  static std::optional<SDL_Point> release;
  return release;
}
inline void HandClick(int x, int y) {
  PushButtonAt(SDL_MOUSEBUTTONDOWN, x, y);
  PendingRelease() = SDL_Point{x, y};
}

// That click as a step's act.
inline std::function<void()> ClickAt(int x, int y) {
  return [x, y] { HandClick(x, y); };
}
inline std::function<void()> ClickAt(SDL_Point at) { return ClickAt(at.x, at.y); }

// The mouse moved there, as a step's act.
inline std::function<void()> MoveTo(SDL_Point at) {
  return [at] { MoveMouse(at.x, at.y); };
}

// A step's wait of `count` frames.
inline std::function<bool()> Frames(int count) {
  return [count, seen = 0]() mutable { return ++seen >= count; };
}

// Drawn once a frame from the scene stack: moves the clock on and plays the
// steps in order. A step that waits longer than `patience` frames ends the
// run.
class Steps : public UI::EventHandler {
 public:
  explicit Steps(std::vector<Step> steps, int patience = 400) : steps_(std::move(steps)), patience_(patience) {
    PendingRelease().reset();
  }
  void Render() const override {
    Clock::now += kFrameMs;
    ++frames_;
    if (auto& release = PendingRelease()) {
      PushButtonAt(SDL_MOUSEBUTTONUP, release->x, release->y);
      release.reset();
    }
    if (next_ >= steps_.size() || frames_ - last_ < 2) return;
    const Step& step = steps_[next_];
    if (!step.ready()) {
      if (frames_ - last_ > patience_) {
        stuck_ = step.what;
        next_ = steps_.size();
      }
      return;
    }
    step.act();
    last_ = frames_;
    ++next_;
  }
  void OnPaused() override {}
  void OnResumed() override {}
  bool Finished() const { return next_ >= steps_.size() && stuck_.empty(); }
  const std::string& Stuck() const { return stuck_; }
  int Frames() const { return frames_; }

 private:
  std::vector<Step> steps_;
  int patience_;
  mutable size_t next_ = 0;
  mutable int frames_ = 0;
  mutable int last_ = 0;
  mutable std::string stuck_;
};

}  // namespace played
