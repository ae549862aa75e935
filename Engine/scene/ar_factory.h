#pragma once
// "AR": the per-scene script object through which a scene script makes its
// scene objects, one creator per kind:
//
//   local summary = AR:Summary{ env = "lighthouse" }   -- always the first
//   AR:GetActualField(object, "frame")                 -- the script table's value
//
// It keeps the scene's objects in two lists: list A, the objects its context
// steps every frame, and list B, those made and not stepped yet. It owns them
// all and deletes them when it goes. Kinds that are not built yet refuse with
// a script error. The creators live in objects/ar_factory.cpp, beside the
// kinds they make, so that the scene core never includes a kind.

#include <memory>
#include <string>
#include <vector>

#include "qvui/lua/lua_api.h"

class AR;
class SummaryAR;

namespace Scene {
class ScriptedContext;
}

namespace Lua {

class AR final : public InstanceAPI {
 public:
  static constexpr const char* kMetatable = "QV.AR";
  // Makes an object of one kind, linked under the context.
  using Maker = std::unique_ptr<::AR> (*)(::Scene::ScriptedContext& context);

  // Exposed once, into the next state made for `stateKey`. `summarySlot` is
  // set to the scene's Summary when the script declares it (and cleared
  // should that object be deleted).
  AR(::Scene::ScriptedContext& context, SummaryAR*& summarySlot, const std::string& stateKey);
  // Deletes list A's objects, then list B's.
  ~AR() override;

  void PushMetatable(lua_State* L) override;

  const std::vector<::AR*>& ListA() const { return listA_; }
  const std::vector<::AR*>& ListB() const { return listB_; }

  // The steps of a frame, in their order: collected objects of list A are
  // deleted; every object of list A is updated; loaded objects of list B get
  // their first update and join list A (objects made meanwhile are reached
  // by the same walk).
  void DeleteCollected(lua_State* L);
  void UpdateListA();
  void StepListB();
  // Every object of list A that is not collected dies (the scene is switched out).
  void DieAll();
  void SaveAll(const std::string& saveName);
  // The state is closing: no object runs a hook any more.
  void ForgetScriptState();

  // The maker of the kind with that creator name; tests put kinds of their
  // own in place. Answers the maker that was there.
  static Maker ReplaceMaker(const std::string& creator, Maker maker);

 private:
  // Upvalue 1: the kind's index.
  static int Create(lua_State* L);
  static int GetActualField(lua_State* L);

  ::Scene::ScriptedContext& context_;
  SummaryAR*& summarySlot_;
  std::vector<::AR*> listA_;
  std::vector<::AR*> listB_;
};

}  // namespace Lua
