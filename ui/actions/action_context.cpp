/*
 * Each constructor copies the action and sets hasContext_ by which arguments were given, not by
 * their values: a value of 0.0 still counts as context.
 */
#include "qvui/actions/action_context.h"

#include <utility>

namespace UI {

ActionContext::ActionContext(const Action& action) : action_(action) {}

ActionContext::ActionContext(const Action& action, double value)
    : action_(action), hasContext_(true), value_(value) {}

ActionContext::ActionContext(const Action& action, std::string text)
    : action_(action), hasContext_(true), text_(std::move(text)) {}

ActionContext::ActionContext(const Action& action, double value, std::string text)
    : action_(action), hasContext_(true), value_(value), text_(std::move(text)) {}

ActionContext::ActionContext(const ActionContext& context, double value, std::string text)
    : action_(context.action_), hasContext_(true), value_(value), text_(std::move(text)) {}

// Action has no setter for the victim alone, and Init would reset the cause, so the action is
// rebuilt from its parts.
ActionContext::ActionContext(const ActionContext& context, const char* victim)
    : action_(context.GetCause(), context.GetType(), victim, context.GetSender()),
      hasContext_(true),
      value_(context.value_),
      text_(context.text_) {}

}  // namespace UI
