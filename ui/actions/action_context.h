#pragma once
// An action with the value and/or text that came with it: the argument of
// every receiver.

#include <string>

#include "qvui/actions/action.h"

namespace UI {

class ActionContext {
 public:
  // The default action, no context.
  ActionContext() = default;
  // The action alone, no context.
  explicit ActionContext(const Action& action);
  // The action with a value, a text, or both (each sets hasContext).
  ActionContext(const Action& action, double value);
  ActionContext(const Action& action, std::string text);
  ActionContext(const Action& action, double value, std::string text);
  // The context's action with a new value and text.
  ActionContext(const ActionContext& context, double value, std::string text);
  // Re-addresses a message: the context's cause, type, sender, value and text
  // for another victim (a null victim is taken as empty). Sets hasContext.
  ActionContext(const ActionContext& context, const char* victim);

  const Action& GetAction() const { return action_; }
  Event::Type GetCause() const { return action_.GetCause(); }
  Action::Type GetType() const { return action_.GetType(); }
  const char* GetVictim() const { return action_.GetVictim(); }
  const char* GetSender() const { return action_.GetSender(); }
  bool HasContext() const { return hasContext_; }
  double GetValue() const { return value_; }
  const std::string& GetText() const { return text_; }

 private:
  Action action_;
  bool hasContext_ = false;
  double value_ = 0.0;
  std::string text_;
};

}  // namespace UI
