#pragma once
// The game's boolean flags, declared once at boot by "FlagsInit" and never
// gaining or losing names afterwards. Keys are upper-cased names ending with
// "_FL"; lookups upper-case the name they are given. Saved as the chunk
// "EngineFlags" (the names of the flags that are set) and reached by UI
// controls as the receiver "Engine_Flags".

#include <map>
#include <string>
#include <vector>

#include "qvui/actions/can_take_action.h"
#include "save/savable.h"
#include "state/action_sender.h"

class EngineFlags : public Savable, public UI::CanTakeAction {
 public:
  static constexpr const char* kReceiverName = "Engine_Flags";
  static constexpr const char* kChunkName = "EngineFlags";
  static constexpr const char* kTag = "_FL";

  // Saved through `loadSave`; null: never saved.
  explicit EngineFlags(CLoadSave* loadSave, ActionSender sendAction = {});
  ~EngineFlags() override;

  // Boot fill from the "FlagsInit" list: every name must carry the tag
  // (fatal otherwise); each becomes a clear flag.
  void Load(const std::vector<std::string>& names);

  bool Exists(const std::string& name) const;
  // An unknown name is reported and changes nothing.
  void SetFlag(const std::string& name, bool value);
  // An unknown name is reported and reads as false.
  bool GetFlag(const std::string& name) const;
  void ClearAll();

  // Upper-cased name -> value, in saving order.
  const std::map<std::string, bool>& Flags() const { return flags_; }

  void OnSave(const std::string& saveName) override;
  void OnLoad() override;
  bool CheckChunk(SavableChunkStore& store, std::string& problem) const override;
  // enable / disable / toggleDisabled the flag named by the text; getValue
  // answers the sender with setValue 1.0 or 0.0.
  bool TakeAction(const UI::ActionContext& context) override;

 private:
  std::map<std::string, bool> flags_;
  ActionSender sendAction_;
};
