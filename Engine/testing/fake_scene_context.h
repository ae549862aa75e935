#pragma once
// Scene contexts without scripts, for tests of the scene stack and of what
// drives it. The factory loads every scene but the failing ones; each context
// writes what happens to it into the factory's log ("load s1 2", "activate s1",
// "frame s1", "paused s1", "deactivate s1", "delete s1"), and hooks let a test
// act from inside a scene's body or frame.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "scene/scene_context.h"

class FakeContextFactory;

class FakeContext : public Scene::Context {
 public:
  FakeContext(Stream& stream, const std::string& scene, int32_t frame, FakeContextFactory& factory);
  ~FakeContext() override;

  bool HasScriptState() const override;
  bool Activate() override;
  bool Deactivate() override;
  void RunFrame() override;
  std::string GetSceneName() const override;
  std::string GetBackgroundFile() const override { return "BG_" + GetScriptName(); }
  bool HasFrameNumber() const override;
  std::map<std::string, std::string> GetManagerText() override;
  void OnPaused() override { Log("paused"); }
  void OnResumed() override { Log("resumed"); }

  using Scene::Context::SetFrame;

 private:
  void Log(const std::string& what) const;

  // As a scripted context: switching in or out twice does nothing the second time.
  bool active_ = false;
  FakeContextFactory& factory_;
};

class FakeContextFactory : public Scene::ContextFactory {
 public:
  using Hook = std::function<void(FakeContext&)>;

  std::unique_ptr<Scene::Context> Create(Stream& stream, const std::string& scene, int32_t frame) override {
    log.push_back(Format("load %s %d", scene.c_str(), frame));
    return std::make_unique<FakeContext>(stream, scene, frame, *this);
  }

  // Takes the log so far.
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  std::set<std::string> failing;                    // scenes whose file does not load
  std::set<std::string> withoutState;               // loaded scenes whose script state is not ready
  std::map<std::string, std::string> environments;  // scene -> environment name
  std::map<std::string, std::map<std::string, std::string>> managers;
  bool frameNumbers = false;
  std::map<std::string, Hook> onActivate;  // by scene
  std::map<std::string, Hook> onFrame;     // by scene
};

inline FakeContext::FakeContext(Stream& stream, const std::string& scene, int32_t frame, FakeContextFactory& factory)
    : Scene::Context(stream, scene, frame), factory_(factory) {
  if (!factory.failing.contains(scene)) SetLoadState(kLoaded);
}

inline FakeContext::~FakeContext() { Log("delete"); }

inline bool FakeContext::HasScriptState() const { return !factory_.withoutState.contains(GetScriptName()); }

inline bool FakeContext::Activate() {
  if (active_) return false;
  active_ = true;
  Log("activate");
  // Copied: a hook may change the hooks.
  if (auto hook = factory_.onActivate.find(GetScriptName()); hook != factory_.onActivate.end())
    FakeContextFactory::Hook(hook->second)(*this);
  return true;
}

inline bool FakeContext::Deactivate() {
  if (!active_) return false;
  active_ = false;
  Log("deactivate");
  return true;
}

inline void FakeContext::RunFrame() {
  Log("frame");
  if (auto hook = factory_.onFrame.find(GetScriptName()); hook != factory_.onFrame.end())
    FakeContextFactory::Hook(hook->second)(*this);
}

inline std::string FakeContext::GetSceneName() const {
  auto found = factory_.environments.find(GetScriptName());
  return found == factory_.environments.end() ? std::string() : found->second;
}

inline bool FakeContext::HasFrameNumber() const { return factory_.frameNumbers; }

inline std::map<std::string, std::string> FakeContext::GetManagerText() {
  auto found = factory_.managers.find(GetScriptName());
  return found == factory_.managers.end() ? std::map<std::string, std::string>() : found->second;
}

inline void FakeContext::Log(const std::string& what) const { factory_.log.push_back(what + " " + GetScriptName()); }
