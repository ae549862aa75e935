#pragma once
// The transformer: moves, turns and scales the scene objects attached below
// it. It holds named stages (translations, rotations about z, scalings),
// multiplies them in the order pushed into its own transform, and blends each
// stage to a new value over a time, eased by a sine curve or by the script's
// "<name>AffectLerp" hook, calling "<name>Done" at the end.
//
//   door = AR:Transformer{}
//   door:PushTranslation("hinge", 400, 300)
//   door:PushRotation("swing", 0)
//   door:Attach(doorOverlay)
//   door:Blend("swing", 2, math.pi / 2)
//   function door:swingDone() ... end
//
// A stage's value is read and written by its name (door.swing = 0.5) while it
// is not blending.

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/matrix.h"
#include "scene/ar.h"

class TransformerAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.TransformerAR";

  explicit TransformerAR(UI::EventHandler& context);
  ~TransformerAR() override;

  static TransformerAR* Check(lua_State* L, int index);

  const platform::Matrix& BlendedTransform() const { return blendedTransform_; }

 protected:
  void EngRun() override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State*) override { return false; }
  void AddMethods(lua_State* L) override;

 private:
  struct Stage;

  static int Attach(lua_State* L);
  static int PushTranslation(lua_State* L);
  static int PushRotation(lua_State* L);
  static int PushScale(lua_State* L);
  static int Blend(lua_State* L);
  static int IsBlending(lua_State* L);
  static int FinishBlend(lua_State* L);
  static int RemoveAllStages(lua_State* L);

  // A new stage of `kind` named by argument 2, set to the value from argument 3.
  static int PushStage(lua_State* L, int kind);
  // The stage named by argument 2; the argument error when there is none.
  Stage& CheckStage(lua_State* L);
  Stage* Find(const std::string& name) const;
  // Advances a blending stage by `seconds` (to its end when `toEnd`), with
  // its hooks; answers whether it changed.
  bool Advance(Stage& stage, double seconds, bool toEnd);
  // The local transform from the stages' current values, and the product of
  // their targets.
  void UpdateTransform();

  bool sinLerp_ = true;
  double timeMultiplier_ = 1.0;
  platform::Matrix blendedTransform_;
  // Shared so that a walk over the stages keeps each alive while a hook
  // removes them all.
  std::vector<std::shared_ptr<Stage>> stages_;
  std::map<std::string, size_t> stageIndex_;
};
