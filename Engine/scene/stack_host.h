#pragma once
// What the scene stack asks of the rest of the engine, as plain functions the
// application fills in. Every member may be left empty: an empty action does
// nothing and an empty query answers empty.

#include <cstdint>
#include <functional>
#include <string>

struct lua_State;

struct StackHost {
  // A scene was switched in on `stream`: the current player's UI-activation
  // flag is cleared and the mouse latches are reset.
  std::function<void(const std::string& stream)> sceneStarted;
  // A scene was switched in on "MainStream": the closed caption goes.
  std::function<void()> clearClosedCaption;
  // The current player learns that the stream has ended.
  std::function<void(const std::string& stream)> streamEnded;
  // The archive tree of the player UI stream: the current player's data name.
  std::function<std::string()> playerUIScene;
  // A scene's script state is closing: nothing may keep using it.
  std::function<void(lua_State* L)> scriptStateClosed;
  // The engine clock runs again at `engineTicks`: the frame ticks start there.
  std::function<void(uint32_t engineTicks)> timingResumed;
  // The viewport's scenes were paused / resumed: movies, scene sounds, mouse
  // latches and the game flow's last state follow.
  std::function<void()> viewportPaused;
  std::function<void()> viewportResumed;
  // Whether the script of the scene can be found. Left empty, every scene is
  // taken to exist.
  std::function<bool(const std::string& scene)> sceneExists;
};
