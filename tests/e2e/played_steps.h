#pragma once
// A played game driven step by step: each step waits until what the game
// shows lets it go on (a scene loaded, a flag set), then plays its move. The
// clock moves 50 ms a frame (played::Clock); a click's release comes a frame
// after its press, as under a player's finger. A step that waits too long
// ends the play, and the test names it.
//
//   played::Playthrough play({
//       {"the store room", [&] { return scene() == "s4"; }, [] { played::Playthrough::Click(330, 320); }},
//       {"the oil taken", [&] { return flags.GetFlag("OIL_TAKEN_FL"); }, [] {}},
//   });
//   UI::EventHandler::CreateLink(app.stack.get(), &play);

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/encode.h"
#include "played_game.h"

namespace played {

struct Step {
  const char* what;
  std::function<bool()> ready;
  std::function<void()> act;
};

class Playthrough : public UI::EventHandler {
 public:
  // Frames a step may wait before the play gives up.
  static constexpr int kPatience = 400;

  explicit Playthrough(std::vector<Step> steps) : steps_(std::move(steps)) {}

  // A press now, its release in the next frame.
  static void Click(int x, int y) {
    PushButtonAt(SDL_MOUSEBUTTONDOWN, x, y);
    release_ = SDL_Point{x, y};
  }

  void Render() const override {
    Clock::now += kFrameMs;
    ++frames_;
    if (release_) {
      PushButtonAt(SDL_MOUSEBUTTONUP, release_->x, release_->y);
      release_.reset();
    }
    // At least two frames after the step before: its input has arrived and
    // been drawn.
    if (next_ >= steps_.size() || frames_ - last_ < 2) return;
    const Step& step = steps_[next_];
    if (!step.ready()) {
      if (frames_ - last_ > kPatience) {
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

 private:
  static inline std::optional<SDL_Point> release_;
  std::vector<Step> steps_;
  mutable size_t next_ = 0;
  mutable int frames_ = 0;
  mutable int last_ = 0;
  mutable std::string stuck_;
};

// The frame last presented, read in design pixels through the letterbox;
// empty when it cannot be read back.
inline Shot PresentedShot() {
  Shot shot;
  D3D9* renderer = D3D9::Current();
  platform::gfx::Size size;
  if (!renderer->Device()->ReadPresentedFrame(shot.picture.pixels, size)) return shot;
  shot.picture.width = size.width;
  shot.picture.height = size.height;
  shot.game = renderer->GameRect();
  return shot;
}

// Writes a shot as build/<name> to look at.
inline void WriteShot(const Shot& shot, const char* name) {
  std::string png;
  if (platform::image::EncodePng(shot.picture, png))
    std::ofstream(std::filesystem::path(QV_BINARY_DIR) / name, std::ios::binary) << png;
}

}  // namespace played
