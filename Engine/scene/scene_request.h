#pragma once
// A scene change waiting on a stream: the scene to load and the view to show.

#include <cstdint>
#include <string>

class SceneRequest {
 public:
  // The scene name that asks for no scene at all.
  static constexpr const char* kNoScene = "s32767";

  // `askedBy` names who wants the scene, for the report when it cannot be
  // loaded: "the hot spot AR:NavLogic at [string \"s0\"]:12".
  SceneRequest(std::string sceneName, int32_t frame, std::string askedBy = {})
      : sceneName_(std::move(sceneName)), frame_(frame), askedBy_(std::move(askedBy)) {}
  virtual ~SceneRequest() = default;

  const std::string& SceneName() const { return sceneName_; }
  int32_t Frame() const { return frame_; }
  const std::string& AskedBy() const { return askedBy_; }
  bool IsNoScene() const { return sceneName_ == kNoScene; }
  // Whether the change may happen now; a request of this kind always may.
  virtual bool IsReady() const { return true; }

 private:
  std::string sceneName_;
  int32_t frame_;
  std::string askedBy_;
};
