#pragma once
// The receiver of the engine's own option panels: window mode, volumes, the
// sound test, captions, the matte colour and the font size. It answers
// getValue through engine commands (setValue to the asking control, truth
// values as 1 or 0).

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "qvui/actions/can_take_action.h"

namespace UI {
class ManagerImpl;
}

// What the option panels change, as plain functions the application fills
// in. An empty action does nothing; an empty query answers 0 or false.
struct EngineUIHost {
  // Ends the program through its normal exit.
  std::function<void()> quit;
  // Asks whether to save before the action (the hide that quits); empty:
  // quit at once.
  std::function<void(const UI::ActionContext& action)> querySaveOnExit;
  std::function<void(bool windowed)> setWindowed;
  std::function<bool()> isWindowed;
  // 1 windowed, 2 full screen, 0 keep.
  std::function<void(int32_t mode)> setWindowMode;
  std::function<int32_t()> windowMode;
  std::function<void(bool paused)> pauseViewport;
  // Sound groups: 0 voice, 1 music, 2 effects; volumes 0 to 1.
  std::function<double(int32_t group)> groupVolume;
  std::function<void(int32_t group, int32_t percent)> setGroupVolume;
  // Channels 0 to 31.
  std::function<bool(int32_t channel)> channelPlaying;
  std::function<void(int32_t channel, const std::string& sound)> playOnChannel;
  std::function<bool(int32_t channel)> channelSuspended;
  std::function<void(int32_t channel, bool suspend)> suspendChannel;
  std::function<bool()> captions;
  std::function<void(bool on)> setCaptions;
  std::function<uint32_t()> clearColor;
  std::function<void(uint32_t color)> setClearColor;
};

class EngineUIHandler final : public UI::CanTakeAction {
 public:
  // The names it answers to, in name order.
  static const std::map<std::string, int32_t>& Codes();

  // `manager` sends the answers and the caption commands and rescales the fonts.
  EngineUIHandler(UI::ManagerImpl& manager, EngineUIHost host);

  bool TakeAction(const UI::ActionContext& context) override;

  double FontScale() const { return fontScale_; }

 private:
  void Answer(const UI::ActionContext& context, double value);
  void GameWindow(const UI::ActionContext& context);
  void Volume(const UI::ActionContext& context, int32_t group, int32_t testChannel);
  void Sound(const UI::ActionContext& context);
  void Captions(const UI::ActionContext& context);
  void Matte(const UI::ActionContext& context);
  void Font(const UI::ActionContext& context);
  // The normal colour of colour set `index`; none for an unknown set.
  bool SetColor(int32_t index, uint32_t& color);

  UI::ManagerImpl& manager_;
  EngineUIHost host_;
  double fontScale_ = 1.0;
};
