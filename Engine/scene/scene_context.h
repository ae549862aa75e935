#pragma once
// One running scene as the scene stack sees it. A stream owns at most two: the
// current one and the one being loaded. A context is made by the stream's
// factory (which loads the scene file), linked under its stream, switched in
// by Activate, run once a frame by RunFrame, switched out by Deactivate and
// then deleted. It is the handler-tree parent of everything the scene shows.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "qvui/handlers/event_handler.h"

class Stream;

namespace Scene {

class Context : public UI::EventHandler {
 public:
  static constexpr int32_t kLoaded = 0;
  static constexpr int32_t kLoadFailed = 6;
  static constexpr double kLocalZ = 1.0;

  // Not linked yet: the stream links it once it is made. Load state failed
  // until the implementation has loaded the scene file.
  Context(Stream& stream, std::string scriptName, int32_t frame);

  Stream& GetStream() const { return stream_; }
  // The scene's script name ("s12"), as it was requested.
  const std::string& GetScriptName() const { return scriptName_; }
  // The view of the scene's environment that is shown.
  int32_t GetFrame() const { return frame_; }
  int32_t GetLoadState() const { return loadState_; }
  bool LoadFailed() const { return loadState_ == kLoadFailed; }

  // Whether the scene's script state exists, so that it can be switched in.
  virtual bool HasScriptState() const = 0;
  // Runs the scene script's body (switch in) / lets its objects go (switch out).
  virtual bool Activate() = 0;
  virtual bool Deactivate() = 0;
  // One frame of the scene.
  virtual void RunFrame() = 0;
  // The environment name of the scene's Summary; empty without one.
  virtual std::string GetSceneName() const = 0;
  // Where the scene's script named its environment ("s1.lua:6"); empty when
  // unknown.
  virtual std::string GetSceneNamePlace() const { return {}; }
  // The Summary's background file; empty without one.
  virtual std::string GetBackgroundFile() const = 0;
  // Whether the Summary asks for frame numbers in titles.
  virtual bool HasFrameNumber() const = 0;
  // Manager name -> the text its function gives.
  virtual std::map<std::string, std::string> GetManagerText() = 0;

  // The scene's name as the receiver of actions sent to it (see
  // Stack::AssignSceneName). Whether the scene is switched in and may take
  // that name; whether it holds it; take it when it is free (true when held
  // afterwards); give it up.
  virtual bool MayTakeSceneName() const { return false; }
  virtual bool HoldsSceneName() const { return false; }
  virtual bool TakeSceneName() { return false; }
  virtual void GiveUpSceneName() {}

 protected:
  void SetFrame(int32_t frame) { frame_ = frame; }
  void SetLoadState(int32_t state) { loadState_ = state; }

 private:
  Stream& stream_;
  std::string scriptName_;
  int32_t frame_;
  int32_t loadState_ = kLoadFailed;
};

// Makes the contexts of every stream: the real scenes in the game, fakes in tests.
class ContextFactory {
 public:
  virtual ~ContextFactory() = default;
  // A context for `scene` at `frame` with its scene file loaded, or with a
  // failed load state when the file could not be loaded.
  virtual std::unique_ptr<Context> Create(Stream& stream, const std::string& scene, int32_t frame) = 0;
};

}  // namespace Scene
