#pragma once
// The built sample game played in this process: a clock that moves 50 ms a
// frame, the mouse and keys injected as the desktop sends them, and the
// screenshots of the debug key read back in design pixels. A test's home,
// the clock's installing and the game's start and run: played_fixture.h.
//
//   CEngineApp app;
//   ASSERT_TRUE(StartGame(app));
//   ScriptedInput player({{2, PushDebugModeKeys}, {3, [] { Click(455, 320); }}, {5, PushScreenshotKey}});
//   EXPECT_EQ(Play(app, player, 8), 0);

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "platform/image/decode.h"
#include "platform/image/encode.h"
#include "platform/os/files.h"
#include "platform/os/rect.h"
#include "qvui/handlers/event_handler.h"
#include "render/d3d9.h"
#include "render/letterbox.h"

namespace played {

constexpr uint32_t kFrameMs = 50;

// The engine's clock while a played game runs.
struct Clock {
  static inline uint32_t now = 0;
  static uint32_t Now() { return now; }
};

// A design point in window pixels.
inline SDL_Point OnScreen(int x, int y) {
  const platform::IntRect& game = D3D9::Current()->GameRect();
  return {game.left + game.Width() * x / 800, game.top + game.Height() * y / 600};
}

// The mouse moved to a point in window pixels.
inline void PushMotion(SDL_Point at) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = at.x;
  motion.motion.y = at.y;
  SDL_PushEvent(&motion);
}

// A mouse button (SDL_BUTTON_LEFT, ...) pressed (SDL_MOUSEBUTTONDOWN) or
// released at a point in window pixels.
inline void PushButton(SDL_EventType type, uint8_t which, SDL_Point at) {
  SDL_Event button{};
  button.type = type;
  button.button.button = which;
  button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  button.button.clicks = 1;
  button.button.x = at.x;
  button.button.y = at.y;
  SDL_PushEvent(&button);
}

inline void MoveMouse(int x, int y) { PushMotion(OnScreen(x, y)); }

// The left button pressed (SDL_MOUSEBUTTONDOWN) or released there.
inline void PushLeftButton(SDL_EventType type, int x, int y) { PushButton(type, SDL_BUTTON_LEFT, OnScreen(x, y)); }

// A move there, then the left button pressed or released there.
inline void PushButtonAt(SDL_EventType type, int x, int y) {
  MoveMouse(x, y);
  PushLeftButton(type, x, y);
}

// A move there, a press and a release, all in the next frame.
inline void Click(int x, int y) {
  MoveMouse(x, y);
  PushLeftButton(SDL_MOUSEBUTTONDOWN, x, y);
  PushLeftButton(SDL_MOUSEBUTTONUP, x, y);
}

// What the player does after a running frame, by frame number.
using Moves = std::map<int, std::function<void()>>;

// Moves written in the order played, each some frames after the one before
// (0: in the same frame, after it).
//
//   ScriptedInput player(Timeline().Then(1, PushDebugModeKeys).Click(4, 52, 580).Then(2, PushScreenshotKey));
class Timeline {
 public:
  Timeline& Then(int framesLater, std::function<void()> move) {
    frame_ += framesLater;
    std::function<void()>& at = moves_[frame_];
    if (!at) {
      at = std::move(move);
    } else {
      at = [first = std::move(at), second = std::move(move)] {
        first();
        second();
      };
    }
    return *this;
  }
  // A press in one frame, the release in the next, as a hand clicks.
  Timeline& Click(int framesLater, int x, int y) {
    Then(framesLater, [x, y] { PushButtonAt(SDL_MOUSEBUTTONDOWN, x, y); });
    return Then(1, [x, y] { PushButtonAt(SDL_MOUSEBUTTONUP, x, y); });
  }
  operator Moves() const { return moves_; }

 private:
  int frame_ = 0;
  Moves moves_;
};

// Drawn once a frame from the scene stack: moves the clock on and plays the
// player's part, frame by frame. Events pushed here arrive in the next
// frame, so a screenshot shows the frame drawn before its key arrives.
class ScriptedInput : public UI::EventHandler {
 public:
  explicit ScriptedInput(Moves moves) : moves_(std::move(moves)) {}
  void Render() const override {
    Clock::now += kFrameMs;
    if (auto move = moves_.find(++frames_); move != moves_.end()) move->second();
  }
  void OnPaused() override {}
  void OnResumed() override {}
  // The frames drawn so far.
  int Frames() const { return frames_; }

 private:
  Moves moves_;
  mutable int frames_ = 0;
};

// A screenshot decoded, read in design pixels through the letterbox.
struct Shot {
  platform::image::Picture picture;
  platform::IntRect game;

  bool Load(const std::filesystem::path& file) {
    std::string jpeg;
    if (!platform::ReadWholeFile(file.string(), jpeg) || !platform::image::DecodePicture(jpeg, picture)) return false;
    game = LetterboxGameRect(picture.width, picture.height);
    return game.Width() > 0;
  }
  // The pixel of design point (x, y)'s centre.
  uint32_t At(int32_t x, int32_t y) const {
    const double scale = game.Width() / 800.0;
    return Pixel(game.left + int((x + 0.5) * scale), game.top + int((y + 0.5) * scale));
  }
  uint32_t Pixel(int32_t x, int32_t y) const { return picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]; }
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

// Writes a shot as a PNG file to look at: `name` in the build folder (its
// folders made as needed), or wherever an absolute path says.
inline void WriteShot(const Shot& shot, const std::filesystem::path& name) {
  const std::filesystem::path file = std::filesystem::path(QV_BINARY_DIR) / name;
  std::string png;
  if (!platform::image::EncodePng(shot.picture, png)) return;
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  platform::ReplaceFileAtomically(file.string(), png);
}

// The pixels of a rectangle of design pixels that pass `test`.
inline int CountPixels(const Shot& shot, int left, int top, int right, int bottom,
                       const std::function<bool(uint32_t)>& test) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += test(shot.At(x, y));
  return count;
}

// Light text on the panels.
inline bool Bright(uint32_t pixel) { return (pixel & 0xFF) > 0xA0; }

// Colours equal within what JPEG keeps.
inline bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 24) return false;
  return true;
}

// A picture of the sample game's sources (games/demo/ciftree).
inline platform::image::Picture SourcePicture(const char* name) {
  std::string png;
  platform::image::Picture picture;
  if (platform::ReadWholeFile((std::filesystem::path(QV_SOURCE_DIR) / "games" / "demo" / "ciftree" / name).string(),
                              png))
    platform::image::DecodePicture(png, picture);
  return picture;
}

inline uint32_t PixelOf(const platform::image::Picture& picture, int32_t x, int32_t y) {
  return picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
}

}  // namespace played
