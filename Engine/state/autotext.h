#pragma once
// The autotext store: every text a player sees, by upper-cased key, filled
// from the autotext files at boot (and when a player is activated). The first
// file that defines a key keeps it.
//
// It also shows the closed captions: a caption is a text sent to the UI
// control "CCText". Each caption shown or cleared takes the next caption id,
// so whoever showed a caption can clear it later only while nothing newer was
// shown or cleared since:
//
//   int32_t id = autotext.ShowCC("DOOR_CREAKS", false);
//   ...
//   autotext.ClearIfLatest(id);   // false once another caption came
//
// UI controls ask it for texts as the receiver "Engine_Autotext" (getText,
// answered with setText to the sender).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "qvui/actions/can_take_action.h"
#include "sound/captions.h"

namespace Lua {
class AutotextInit;
}

class CAutotext : public UI::CanTakeAction, public CaptionBoard {
 public:
  static constexpr const char* kReceiverName = "Engine_Autotext";
  static constexpr const char* kCaptionControl = "CCText";
  // The id of no caption.
  static constexpr int32_t kNoCaption = -1;

  // What the store sends: an engine command (cause engineCommand, sender
  // "Engine") of a type with a value and a text to a named UI object. An
  // empty sender sends nothing.
  using CommandSender =
      std::function<void(UI::Action::Type type, const std::string& victim, double value, const std::string& text)>;

  explicit CAutotext(CommandSender send = {});

  // The text of the key in any case; nothing when no file defined it.
  std::optional<std::string> Lookup(const std::string& key) const;
  // Copies the entries of an autotext file in; keys already present keep
  // their texts.
  void AddFrom(const Lua::AutotextInit& init);
  void Add(const std::string& key, const std::string& text);

  // Shows `text` as the caption and answers its id.
  int32_t ShowText(const std::string& text);
  // Shows the text of `key` (an empty key shows the empty text); kNoCaption,
  // showing nothing, when `noCaption` is set or the key has no text.
  int32_t ShowCC(const std::string& key, bool noCaption) override;
  // Clears the caption; this too takes an id.
  void ClearCC() override { ShowText({}); }
  int32_t LastCaptionId() const override { return lastCaptionId_; }

  // getText: the action's text looked up as a key; a found text goes back to
  // the sender with setText and the action's value. True for every getText.
  bool TakeAction(const UI::ActionContext& context) override;

  const std::map<std::string, std::string>& Entries() const { return entries_; }

 private:
  CommandSender send_;
  std::map<std::string, std::string> entries_;
  int32_t lastCaptionId_ = kNoCaption;
};

// The captions switch (the settings' "ClosedCaptioning"), which the option
// panels change through "Engine_ClosedCaption"; whether "CCText" is shown
// follows it, the store above does not look at it. Its value is written back
// to the settings at exit.
class CaptionSwitch {
 public:
  explicit CaptionSwitch(CAutotext::CommandSender send = {}) : send_(std::move(send)) {}
  // The settings' value as it stands (any value but 0 is on); nothing is sent.
  void Load(int32_t value) { value_ = value; }
  int32_t Value() const { return value_; }
  bool IsOn() const { return value_ != 0; }
  // Switches to 1 or 0, and shows or hides "CCText" accordingly.
  void Set(bool on);

 private:
  int32_t value_ = 1;
  CAutotext::CommandSender send_;
};
