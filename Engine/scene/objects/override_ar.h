#pragma once
// The override: a scene object written entirely in the scene's script. Its
// input, per-frame run and drawing go to the functions of its script table;
// under a messaging name it receives UI actions ("ReceiveMessage") and sends
// them ("Send").
//
//   bell = AR:Override{ messagingName = "Bell",
//     OnKey = function(self, key) ... return true end,
//     ReceiveMessage = function(self, message) ... return true end }
//   bell:Send("show", "InvDialog")          -- only while it has a messaging name
//   bell:SetMessagingName("Gong")           -- false when the name is taken
//   bell:SetMessagingName("Gong", true)     -- takes the name from its holder
//   bell:Done()
//
// The messaging name is registered on the object's first active frame. A
// rename that is refused leaves the old name registered.

#include <lua.hpp>

#include <string>

#include "qvui/actions/can_take_action.h"
#include "scene/ar.h"

namespace Scene {
class ScriptedContext;
struct ContextHost;
}

class OverrideAR final : public AR, public UI::CanTakeAction {
 public:
  static constexpr const char* kMetatable = "QV.OverrideAR";
  static constexpr const char* kWarningModule = "OverrideAR";

  explicit OverrideAR(Scene::ScriptedContext& context);
  ~OverrideAR() override;

  const std::string& MessagingName() const { return messagingName_; }

  // The script function "ReceiveMessage"(self, message table): its boolean
  // answer; false without the function, for nil or no result, and once the
  // scene's script state is gone. Any other result is the hook's fatal error.
  bool TakeAction(const UI::ActionContext& context) override;

 protected:
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  void EngRunOnce() override;
  void EngOnActivation() override;
  void EngOnDeactivation() override;
  bool EngReset(lua_State*) override { return true; }
  // Its hooks read any value the script gives it; the load walks every key.
  bool KeepsEveryCreationKey() const override { return true; }

 private:
  static OverrideAR& CheckSelf(lua_State* L);
  static int DoneMethod(lua_State* L);
  static int SendMethod(lua_State* L);
  static int SetMessagingNameMethod(lua_State* L);
  // Registers under `name`, or with `force` takes the name; false, with the
  // warning, when it is taken.
  bool Register(const std::string& name, bool force);

  const Scene::ContextHost& host_;
  std::string messagingName_;
  // Whether messagingName_ is registered to this object.
  bool registered_ = false;
};
