#pragma once
// The Summary: every scene's first scene object. It names the scene's
// environment, which the scene stack uses for the environment stream and for
// the titles of saves, shows the scene's background movie, and turns a
// background of several views (one movie frame each) into a panorama:
//
//   AR:Summary{ env = "lighthouse", bg = "Gallery", wrap = true,
//               enableUturn = true, enableRotate = true }
//
// Hovering the left or right node rectangle, or holding the left or right
// arrow key, turns one view every 0.5 s (0.2 s while the right button is
// held); a click on either rectangle turns at once, and the u-turn rectangle
// turns half way round. Turning left shows the next frame, turning right the
// one before. The three rectangles come from the boot's "ViewportInit" and
// are shared by every Summary (summary_shared.h).
//
// A facade Summary shows instead a still picture of the viewport taken at its
// first step, when the viewport still holds the previous scene's last frame.
// The picture is shared by every facade Summary: each one that took a picture
// counts as a user, and the picture goes with its last user.

#include <cstdint>
#include <string>

#include "platform/os/rect.h"
#include "scene/ar.h"

class BinkMovie;
struct SummaryShared;

namespace Scene {
struct ContextHost;
}

class SummaryAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.Summary";
  // Seconds between turns, and while the right button is held.
  static constexpr double kTurnInterval = 0.5;
  static constexpr double kFastTurnInterval = 0.2;

  // At the back of its scene (Z -1). Movies come from the host's movie
  // processor, facades from its viewport capture, and the node rectangles
  // and the facade picture are the host's shared ones.
  SummaryAR(UI::EventHandler& context, const Scene::ContextHost& host);
  // Gives the movie back and, when it counted as a facade user, the facade.
  ~SummaryAR() override;

  // "env" and "bg" as the creation table gave them.
  const std::string& Environment() const { return environment_; }
  // Where the script named the environment ("s1.lua:6"); empty when unknown.
  const std::string& EnvironmentPlace() const { return environmentPlace_; }
  const std::string& Background() const { return background_; }
  // Whether the background has more than one view.
  bool HasViews() const { return hasViews_; }
  int32_t CurrentView() const { return currentView_; }
  int32_t RequestedView() const { return requestedView_; }
  // Shows view n; nothing without a background movie or for a view the
  // movie does not have.
  void SetView(int32_t n);
  // The direction the panorama turns now: +1 to the next view (left), -1
  // to the one before (right), 0 not at all.
  int32_t TurnDirection() const;
  const BinkMovie* Movie() const { return movie_; }

 protected:
  void EngOnMouseMove(const platform::IntPoint& point, bool inViewport) override;
  bool EngChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor) override;
  bool EngOnLeftClick(const platform::IntPoint& point, bool inViewport) override;
  void EngOnRightDown(const platform::IntPoint&, bool) override { rightButtonHeld_ = true; }
  void EngOnRightUp(const platform::IntPoint&, bool) override { rightButtonHeld_ = false; }
  void EngOnKeyDown(uint32_t key) override;
  void EngOnKeyUp(uint32_t key) override;
  void EngRun() override;
  void EngRender() const override;
  void EngRunOnce() override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State*) override { return false; }

 private:
  // Whether the panorama may turn one view in `direction` from the current
  // view: it has views and wraps, or the turn stays inside the movie.
  bool CanTurn(int32_t direction) const;
  // After the turn flags changed: a turn that starts, or changes direction,
  // starts its interval now.
  void TurnFlagsChanged(int32_t directionBefore);
  int32_t ViewCount() const;
  // The host's shared part; null when it lends none.
  SummaryShared* Shared() const;

  const Scene::ContextHost& host_;
  std::string environment_;
  std::string environmentPlace_;
  std::string background_;
  BinkMovie* movie_ = nullptr;
  bool hasViews_ = false;
  bool wrap_ = true;
  bool enableUturn_ = true;
  bool enableRotate_ = true;
  bool facade_ = false;
  // This object took a facade picture and counts as its user.
  bool facadeUser_ = false;
  uint32_t modColor_ = 0xFFFFFFFF;
  int32_t currentView_ = 0;
  int32_t requestedView_ = 0;
  // The parent's time when the current turn interval began, in seconds.
  double turnMark_ = 0.0;
  bool rightButtonHeld_ = false;
  // Hovering a node rectangle and holding an arrow key are kept apart: the
  // mouse moves the cursor reports every frame change only the hover.
  bool hoverLeft_ = false, hoverRight_ = false;
  bool keyLeft_ = false, keyRight_ = false;
};
