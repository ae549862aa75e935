#pragma once
// A scene change waiting on a stream: the scene to load and the view to show.

#include <cstdint>
#include <string>

class SceneRequest {
 public:
  // The scene name that asks for no scene at all.
  static constexpr const char* kNoScene = "s32767";

  SceneRequest(std::string sceneName, int32_t frame) : sceneName_(std::move(sceneName)), frame_(frame) {}
  virtual ~SceneRequest() = default;

  const std::string& SceneName() const { return sceneName_; }
  int32_t Frame() const { return frame_; }
  bool IsNoScene() const { return sceneName_ == kNoScene; }
  // Whether the change may happen now; a request of this kind always may.
  virtual bool IsReady() const { return true; }

 private:
  std::string sceneName_;
  int32_t frame_;
};
