#pragma once
// A scene-object kind for tests: it writes every engine operation that
// reaches it, loading included, into a shared trace ("tag EngRun"), has one field of its own,
// "frame", and refuses a reset when made with fixed = true. Made in place of
// the kinds "Timer" (engine-driven) and "Override" (script-driven) while a
// ProbeKinds lives.

#include <memory>
#include <string>
#include <vector>

#include "qvui/lua/lua_glue.h"
#include "scene/ar.h"
#include "scene/ar_factory.h"
#include "scene/scripted_context.h"

class ProbeAR final : public AR {
 public:
  ProbeAR(UI::EventHandler& parent, bool scriptDriven) : AR("QV.Probe", parent) { SetScriptDriven(scriptDriven); }
  ~ProbeAR() override { Note("deleted"); }

  static std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
  }
  // Takes the trace so far.
  static std::vector<std::string> Take() { return std::exchange(Trace(), {}); }

  const std::string& Tag() const { return tag_; }
  using AR::Done;

 protected:
  void EngOnMouseMove(const platform::IntPoint& p, bool) override { Note("EngOnMouseMove " + Point(p)); }
  bool EngOnLeftClick(const platform::IntPoint& p, bool) override {
    Note("EngOnLeftClick " + Point(p));
    return true;
  }
  void EngOnLeftDown(const platform::IntPoint& p, bool) override { Note("EngOnLeftDown " + Point(p)); }
  void EngOnLeftUp(const platform::IntPoint& p, bool) override { Note("EngOnLeftUp " + Point(p)); }
  void EngOnKeyUp(uint32_t key) override { Note("EngOnKeyUp " + std::to_string(key)); }
  void EngRun() override { Note("EngRun"); }
  void EngRender() const override { Note("EngRender"); }
  void EngRunOnce() override { Note("EngRunOnce"); }
  void EngOnActivation() override { Note("EngOnActivation"); }
  void EngOnDeactivation() override { Note("EngOnDeactivation"); }
  void EngDie() override { Note("EngDie"); }
  int EngGetField(lua_State* L, const char* key) override {
    return std::string(key) == "frame" ? Lua::PushInteger(L, frame_) : 0;
  }
  int EngSetField(lua_State* L, const char* key) override {
    if (std::string(key) != "frame") return -1;
    frame_ = Lua::CheckInteger(L, 3);
    return 0;
  }
  void EngLoad(lua_State* L) override {
    Lua::GetStringField(L, "tag", tag_, 1);
    Lua::GetBoolField(L, "fixed", fixed_, 1);
    Note("EngLoad");
  }
  bool EngReset(lua_State*) override {
    Note("EngReset");
    return !fixed_;
  }

 private:
  static std::string Point(const platform::IntPoint& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
  }
  void Note(const std::string& what) const { Trace().push_back(tag_ + " " + what); }

  std::string tag_ = "probe";
  bool fixed_ = false;
  int frame_ = 42;
};

// While alive, "AR:Timer" makes engine-driven probes and "AR:Override"
// script-driven ones.
class ProbeKinds {
 public:
  ProbeKinds()
      : timer_(Lua::AR::ReplaceMaker("Timer", &MakeEngineDriven)),
        override_(Lua::AR::ReplaceMaker("Override", &MakeScriptDriven)) {
    ProbeAR::Take();
  }
  ~ProbeKinds() {
    Lua::AR::ReplaceMaker("Timer", timer_);
    Lua::AR::ReplaceMaker("Override", override_);
  }
  ProbeKinds(const ProbeKinds&) = delete;
  ProbeKinds& operator=(const ProbeKinds&) = delete;

 private:
  static std::unique_ptr<AR> MakeEngineDriven(Scene::ScriptedContext& context) {
    return std::make_unique<ProbeAR>(context, false);
  }
  static std::unique_ptr<AR> MakeScriptDriven(Scene::ScriptedContext& context) {
    return std::make_unique<ProbeAR>(context, true);
  }
  Lua::AR::Maker timer_;
  Lua::AR::Maker override_;
};
