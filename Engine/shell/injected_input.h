#pragma once
// Mouse and key input scripted for a run of the program (the variable
// QV_INPUT, for tests): what the mouse does after a given running frame, at
// points of the viewport, or a key pressed then, separated by semicolons:
//
//   QV_INPUT="1 click 540 300; 3 move 10 10; 4 rclick 400 300; 9 key Home"
//
// Actions: move, click (press and release), rclick, down, up, rdown, rup,
// and key (pressed and let go) with the key's name as SDL spells it ("Home",
// "B", "Escape"). Each mouse action first moves the mouse to its point, as a
// hand would; the events wait in the window's queue for the next frame.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/point.h"

class InjectedInput {
 public:
  enum class Kind { Move, Click, RightClick, Down, Up, RightDown, RightUp, Key };
  struct Action {
    uint32_t afterFrame;
    Kind kind;
    platform::IntPoint at;  // mouse actions
    int32_t key = 0;        // Key: the platform's key code
    bool operator==(const Action&) const = default;
  };
  using ToWindow = std::function<platform::IntPoint(platform::IntPoint viewportPoint)>;

  // Nothing, with `error` set, for text that is not such a list.
  static std::optional<InjectedInput> Parse(std::string_view text, std::string& error);

  // Queues the actions due after running frame `frame`.
  void AfterFrame(uint32_t frame, const ToWindow& toWindow) const;

  const std::vector<Action>& Actions() const { return actions_; }

 private:
  std::vector<Action> actions_;
};
