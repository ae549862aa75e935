#pragma once
// Records what engine receivers send back through their ActionSender, and
// makes the actions that controls send them.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "qvui/actions/action_context.h"
#include "state/action_sender.h"

struct SentAction {
  UI::Action::Type type;
  std::string victim;
  double value;
  bool operator==(const SentAction&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SentAction& action) {
  return out << "{" << int(action.type) << ", " << action.victim << ", " << action.value << "}";
}

struct SentActions {
  std::vector<SentAction> sent;
  ActionSender Sender() {
    return [this](UI::Action::Type type, const std::string& victim, double value) {
      sent.push_back({type, victim, value});
    };
  }
  // Everything sent so far; the record starts anew.
  std::vector<SentAction> Take() { return std::exchange(sent, {}); }
};

// An action as a control sends it to a receiver.
inline UI::ActionContext ActionFrom(const char* sender, UI::Action::Type type, const char* receiver,
                                    std::string text, double value = 0) {
  return UI::ActionContext(UI::Action(UI::Event::Default, type, receiver, sender), value, std::move(text));
}
