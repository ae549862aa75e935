#pragma once
// The Summary: every scene's first scene object. It names the scene's
// environment, which the scene stack uses for the environment stream and for
// the titles of saves, and the view of that environment that is shown.
//
// This is the Summary without its picture: it keeps the background's name,
// the view flags, the transform and the colour, but loads no movie, so it has
// a single view, draws nothing and never turns.

#include <cstdint>
#include <string>

#include "scene/ar.h"

class SummaryAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.Summary";

  // At the back of its scene (Z -1).
  explicit SummaryAR(UI::EventHandler& context);

  // "env" and "bg" as the creation table gave them.
  const std::string& Environment() const { return environment_; }
  const std::string& Background() const { return background_; }
  // Whether the background has more than one view.
  bool HasViews() const { return hasViews_; }
  int32_t CurrentView() const { return currentView_; }
  int32_t RequestedView() const { return requestedView_; }
  // Shows view n; nothing without a background movie.
  void SetView(int32_t n);

 protected:
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State*) override { return false; }

 private:
  std::string environment_;
  std::string background_;
  bool hasViews_ = false;
  bool wrap_ = true;
  bool enableUturn_ = true;
  bool enableRotate_ = true;
  bool facade_ = false;
  uint32_t modColor_ = 0xFFFFFFFF;
  int32_t currentView_ = 0;
  int32_t requestedView_ = 0;
};
