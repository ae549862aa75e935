#pragma once
// The game's string entries, declared once at boot by "StrTableInit". Keys
// are upper-cased names ending with "_ST". Saved as the chunk "StrTable";
// UI controls set entries through the receiver "Engine_Str".

#include <map>
#include <string>
#include <vector>

#include "qvui/actions/can_take_action.h"
#include "save/savable.h"

class CStrTable : public Savable, public UI::CanTakeAction {
 public:
  static constexpr const char* kReceiverName = "Engine_Str";
  static constexpr const char* kChunkName = "StrTable";
  static constexpr const char* kTag = "_ST";

  // Saved through `loadSave`; null: never saved.
  explicit CStrTable(CLoadSave* loadSave);
  ~CStrTable() override;

  // Boot fill from the "StrTableInit" list: every name must carry the tag
  // as written (fatal otherwise); each becomes an empty string.
  void Load(const std::vector<std::string>& names);

  bool Exists(const std::string& name) const;
  // Unknown names are fatal.
  void SetValue(const std::string& value, const std::string& name);
  const std::string& GetValue(const std::string& name) const;
  // Every entry "".
  void ResetAll();

  // Upper-cased name -> value, in saving order.
  const std::map<std::string, std::string>& Values() const { return values_; }

  void OnSave(const std::string& saveName) override;
  void OnLoad() override;
  bool CheckChunk(SavableChunkStore& store, std::string& problem) const override;
  // setValue: the entry named by the text becomes the action's value as
  // text, as a script prints the number ("3", "0.5").
  bool TakeAction(const UI::ActionContext& context) override;

 private:
  std::map<std::string, std::string> values_;
};
