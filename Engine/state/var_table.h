#pragma once
// The game's numeric variables, declared once at boot by "VarTableInit".
// Keys are upper-cased names ending with "_VT". UI controls watch variables
// through the receiver "Engine_Index" and are sent setValue with the value
// whenever it changes. Saved as the chunk "VarTable".

#include <map>
#include <string>
#include <vector>

#include "qvui/actions/can_take_action.h"
#include "save/savable.h"
#include "state/action_sender.h"

class CVarTable : public Savable, public UI::CanTakeAction {
 public:
  static constexpr const char* kReceiverName = "Engine_Index";
  static constexpr const char* kChunkName = "VarTable";
  static constexpr const char* kTag = "_VT";

  // Saved through `loadSave`; null: never saved.
  explicit CVarTable(CLoadSave* loadSave, ActionSender sendAction = {});
  ~CVarTable() override;

  // Boot fill from the "VarTableInit" list: every name must carry the tag
  // as written (fatal otherwise); each becomes a variable of 0.
  void Load(const std::vector<std::string>& names);

  // Looks the name up exactly as given.
  bool Exists(const std::string& name) const;
  // Unknown names are fatal. Setting tells the variable's watchers.
  void SetValue(double value, const std::string& name);
  double GetValue(const std::string& name) const;
  // Every variable 0; watchers are not told.
  void ResetAll();

  // Sends setValue with the current value to every watcher of the variable
  // (an upper-cased name), in the order they started watching.
  void NotifyWatchers(const std::string& upperName);
  // The same for every watched variable, by name.
  void NotifyAllWatchers();

  // Upper-cased name -> value, in saving order.
  const std::map<std::string, double>& Values() const { return values_; }
  // Variable -> watching sender, by variable, then in order of watching.
  const std::multimap<std::string, std::string>& Watchers() const { return watchers_; }

  void OnSave(const std::string& saveName) override;
  void OnLoad() override;
  bool CheckChunk(SavableChunkStore& store, std::string& problem) const override;
  // setText: the sender watches the variable named by the text; disable: the
  // sender stops watching everything; setValue: sets the variable.
  bool TakeAction(const UI::ActionContext& context) override;

 private:
  void Watch(const std::string& name, const std::string& sender);
  void StopWatching(const std::string& sender);

  std::map<std::string, double> values_;
  std::multimap<std::string, std::string> watchers_;
  ActionSender sendAction_;
};
