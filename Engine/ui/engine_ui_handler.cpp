/*
 * Actions addressed to a fixed set of names become calls on host callbacks. The target name is
 * looked up to get a code, the code picks a handler, and the handler switches on the action type
 * and ignores types it has no case for, except that captions treat every non-query as a set.
 * Queries arrive as GetValue and are answered by a SetValue action sent back to the sender. Host
 * callbacks may be empty, so they are invoked through a wrapper that tolerates it.
 */
#include "ui/engine_ui_handler.h"

#include <cmath>

#include "qvui/manager/manager_impl.h"

namespace {

// Links Codes() to the switch in TakeAction. A new name needs an entry in both: missing from the
// map it is not claimed, missing from the switch it is claimed but does nothing.
enum Code : int32_t {
  kGameWindow = 2,
  kVoiceVolume = 5,
  kFXVolume = 6,
  kMusicVolume = 7,
  kSound = 8,
  kClosedCaption = 9,
  kMatte = 10,
  kFont = 11,
};

constexpr int32_t kVoiceGroup = 0, kMusicGroup = 1, kEffectsGroup = 2;
constexpr int32_t kChannels = 32;

// An empty callback yields a value-initialized result, so a missing bool query reads as false and
// a missing number as 0. Result() is also valid for void, which lets setters share this path.
template <class F, class... Args>
auto Call(const F& function, Args&&... args) {
  using Result = decltype(function(std::forward<Args>(args)...));
  if (!function) return Result();
  return function(std::forward<Args>(args)...);
}

// trunc(value) as an int; 0 for what no int holds.
int32_t Trunc(double value) {
  // Casting an unrepresentable double to int is undefined, hence the test first. The lower bound
  // is one below the minimum because truncation goes toward zero: -2147483648.5 still becomes
  // -2147483648.
  if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

const std::map<std::string, int32_t>& EngineUIHandler::Codes() {
  static const std::map<std::string, int32_t> codes{
      {"Engine_ClosedCaption", kClosedCaption}, {"Engine_FXVolume", kFXVolume}, {"Engine_Font", kFont},
      {"Engine_GameWindow", kGameWindow},       {"Engine_Matte", kMatte},       {"Engine_MusicVolume", kMusicVolume},
      {"Engine_Sound", kSound},                 {"Engine_VoiceVolume", kVoiceVolume},
  };
  return codes;
}

EngineUIHandler::EngineUIHandler(UI::ManagerImpl& manager, EngineUIHost host)
    : manager_(manager), host_(std::move(host)) {}

void EngineUIHandler::Answer(const UI::ActionContext& context, double value) {
  manager_.TakeAction(UI::Action::SetValue, context.GetSender(), value);
}

// True means the name is known, even if the handler ignored the action type.
bool EngineUIHandler::TakeAction(const UI::ActionContext& context) {
  auto found = Codes().find(context.GetVictim());
  if (found == Codes().end()) return false;
  switch (found->second) {
    case kGameWindow: GameWindow(context); break;
    case kVoiceVolume: Volume(context, kVoiceGroup, 28); break;
    case kFXVolume: Volume(context, kEffectsGroup, 24); break;
    case kMusicVolume: Volume(context, kMusicGroup, 1); break;
    case kSound: Sound(context); break;
    case kClosedCaption: Captions(context); break;
    case kMatte: Matte(context); break;
    case kFont: Font(context); break;
    default: break;
  }
  return true;
}

void EngineUIHandler::GameWindow(const UI::ActionContext& context) {
  const double value = context.GetValue();
  switch (context.GetType()) {
    case UI::Action::Hide:
      // A negative value skips the save query and quits at once; so does a host without that
      // query.
      if (value < 0 || !host_.querySaveOnExit) Call(host_.quit);
      else host_.querySaveOnExit(context);
      break;
    case UI::Action::Expand: Call(host_.setWindowed, true); break;
    case UI::Action::Collapse: Call(host_.setWindowed, false); break;
    case UI::Action::ToggleCollapsed: Call(host_.setWindowed, !Call(host_.isWindowed)); break;
    case UI::Action::Enable: Call(host_.pauseViewport, false); break;
    case UI::Action::Disable: Call(host_.pauseViewport, true); break;
    case UI::Action::SetValue: Call(host_.setWindowMode, Trunc(value)); break;
    case UI::Action::GetValue: Answer(context, Call(host_.windowMode) == value ? 1.0 : 0.0); break;
    default: break;
  }
}

// SetValue hands the host a whole number unscaled, while GetValue multiplies the host's figure by
// 100, so 0.75 is answered as 75.
void EngineUIHandler::Volume(const UI::ActionContext& context, int32_t group, int32_t testChannel) {
  switch (context.GetType()) {
    case UI::Action::SetText:
      // A sound already playing on the test channel is left to finish, so repeated requests do not
      // restart it.
      if (!Call(host_.channelPlaying, testChannel)) Call(host_.playOnChannel, testChannel, context.GetText());
      break;
    case UI::Action::SetValue: Call(host_.setGroupVolume, group, Trunc(context.GetValue())); break;
    case UI::Action::GetValue: Answer(context, Call(host_.groupVolume, group) * 100.0); break;
    default: break;
  }
}

void EngineUIHandler::Sound(const UI::ActionContext& context) {
  // Only channels that exist; NaN and out-of-range values change nothing.
  const double value = context.GetValue();
  // The range is checked before truncation, so -0.5 is rejected instead of becoming channel 0,
  // while 31.9 gives channel 31.
  if (!(value >= 0.0 && value < kChannels)) return;
  const int32_t channel = static_cast<int32_t>(value);
  switch (context.GetType()) {
    case UI::Action::Show: Call(host_.suspendChannel, channel, false); break;
    case UI::Action::Hide: Call(host_.suspendChannel, channel, true); break;
    case UI::Action::ToggleHidden: Call(host_.suspendChannel, channel, !Call(host_.channelSuspended, channel)); break;
    case UI::Action::SetText:
      if (!Call(host_.channelPlaying, channel)) Call(host_.playOnChannel, channel, context.GetText());
      break;
    default: break;
  }
}

void EngineUIHandler::Captions(const UI::ActionContext& context) {
  if (context.GetType() == UI::Action::GetValue) {
    Answer(context, Call(host_.captions) ? 1.0 : 0.0);
    return;
  }
  // Reached for every action type but GetValue; only the value decides, and the caption text's
  // visibility is then set to match.
  const bool on = context.GetValue() != 0.0;
  Call(host_.setCaptions, on);
  manager_.TakeAction(on ? UI::Action::Show : UI::Action::Hide, "CCText", on ? 1.0 : 0.0);
}

// Looks up the normal-state color of a set; color is left untouched when there is no such set.
bool EngineUIHandler::SetColor(int32_t index, uint32_t& color) {
  const QVUIColorSet* set = manager_.Renderer().GetColorSet(index);
  if (!set) return false;
  color = set->GetByState(QVUI_STATE_NORMAL);
  return true;
}

void EngineUIHandler::Matte(const UI::ActionContext& context) {
  uint32_t color = 0;
  const bool known = SetColor(Trunc(context.GetValue()), color);
  switch (context.GetType()) {
    case UI::Action::SetValue:
      if (known) Call(host_.setClearColor, color);
      break;
    case UI::Action::GetValue: Answer(context, known && Call(host_.clearColor) == color ? 1.0 : 0.0); break;
    default: break;
  }
}

void EngineUIHandler::Font(const UI::ActionContext& context) {
  switch (context.GetType()) {
    case UI::Action::SetValue:
      // A scale no font can be drawn at is ignored.
      if (!(context.GetValue() > 0.0 && context.GetValue() <= 1000.0)) break;
      // The value is a percentage: 150 is stored as 1.5.
      fontScale_ = context.GetValue() / 100.0;
      manager_.SetFontSize(fontScale_, "");
      break;
    case UI::Action::GetValue:
      // Compares with a tolerance instead of exactly: at a stored scale of 1.0, 100.5 answers 1
      // and 102 answers 0.
      Answer(context, std::fabs(fontScale_ - context.GetValue() / 100.0) < 0.01 ? 1.0 : 0.0);
      break;
    default: break;
  }
}
