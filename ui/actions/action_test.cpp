// Actions and their contexts as plain values.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvui/actions/action_context.h"

namespace {

using UI::Action;
using UI::ActionContext;
namespace Event = UI::Event;

TEST(Action, DefaultAndInit) {
  Action fresh;
  EXPECT_EQ(fresh.GetCause(), Event::Default);
  EXPECT_EQ(fresh.GetType(), Action::None);
  EXPECT_STREQ(fresh.GetVictim(), "");
  EXPECT_STREQ(fresh.GetSender(), "");

  // Every field starts away from its default, so the checks show that Init really resets the cause
  // and empties the sender rather than leaving them alone.
  Action action(Event::ButtonClicked, Action::Show, "Panel", "Button");
  action.Init(Action::Hide, "Other", nullptr);
  EXPECT_EQ(action.GetCause(), Event::Default);
  EXPECT_EQ(action.GetType(), Action::Hide);
  EXPECT_STREQ(action.GetVictim(), "Other");
  EXPECT_STREQ(action.GetSender(), "");
}

// Covers both the copy constructor and assignment. The original is changed only after both copies
// exist, so names shared between the objects would show up as "Changed".
TEST(Action, CopiesAreIndependent) {
  Action original(Event::ButtonClicked, Action::SetText, "Label", "Button");
  Action copy(original);
  Action assigned;
  assigned = original;
  original.Init(Action::Hide, "Changed", "Changed");
  for (const Action* a : {&copy, &assigned}) {
    EXPECT_EQ(a->GetCause(), Event::ButtonClicked);
    EXPECT_EQ(a->GetType(), Action::SetText);
    EXPECT_STREQ(a->GetVictim(), "Label");
    EXPECT_STREQ(a->GetSender(), "Button");
  }
}

// One row of the table below: a way to build a context and what each getter must then return.
// `make` is a function so that the object is built inside the loop, under the trace that names the
// row; std::function lets lambdas of different types share one column.
struct ContextCase {
  const char* form;
  std::function<ActionContext()> make;
  Event::Type cause;
  Action::Type type;
  const char* victim;
  const char* sender;
  bool hasContext;
  double value;
  const char* text;
};

TEST(ActionContext, Constructors) {
  const Action base(Event::ButtonClicked, Action::SetText, "Label", "Button");
  // `full` carries a value and a text unlike the defaults, so a constructor that loses either is
  // noticed; `bare` has neither. The lambdas below hold these objects by reference, so they must
  // be declared before the table and outlive its use.
  const ActionContext full(base, 7.5, "seven");
  const ActionContext bare(base);

  // The 0.0 row is there because its value equals the default: only hasContext tells it from the
  // bare action.
  const std::vector<ContextCase> cases = {
      {"()", [] { return ActionContext(); }, Event::Default, Action::None, "", "", false, 0.0, ""},
      {"(action)", [&] { return ActionContext(base); }, Event::ButtonClicked, Action::SetText, "Label", "Button",
       false, 0.0, ""},
      {"(action, value)", [&] { return ActionContext(base, 2.5); }, Event::ButtonClicked, Action::SetText, "Label",
       "Button", true, 2.5, ""},
      {"(action, 0.0)", [&] { return ActionContext(base, 0.0); }, Event::ButtonClicked, Action::SetText, "Label",
       "Button", true, 0.0, ""},
      {"(action, text)", [&] { return ActionContext(base, "hi"); }, Event::ButtonClicked, Action::SetText, "Label",
       "Button", true, 0.0, "hi"},
      {"(action, value, text)", [&] { return ActionContext(base, -1.0, "hi"); }, Event::ButtonClicked,
       Action::SetText, "Label", "Button", true, -1.0, "hi"},
      {"(context) with context", [&] { return ActionContext(full); }, Event::ButtonClicked, Action::SetText, "Label",
       "Button", true, 7.5, "seven"},
      {"(context) without context", [&] { return ActionContext(bare); }, Event::ButtonClicked, Action::SetText,
       "Label", "Button", false, 0.0, ""},
      {"(context, value, text)", [&] { return ActionContext(bare, 3.0, "three"); }, Event::ButtonClicked,
       Action::SetText, "Label", "Button", true, 3.0, "three"},
      {"(context, victim)", [&] { return ActionContext(full, "Other"); }, Event::ButtonClicked, Action::SetText,
       "Other", "Button", true, 7.5, "seven"},
      // Re-addressing a bare action still says that a context came with it.
      {"(bare context, victim)", [&] { return ActionContext(bare, "Other"); }, Event::ButtonClicked,
       Action::SetText, "Other", "Button", true, 0.0, ""},
      {"(context, null victim)", [&] { return ActionContext(full, static_cast<const char*>(nullptr)); },
       Event::ButtonClicked, Action::SetText, "", "Button", true, 7.5, "seven"},
      {"operator=", [&] {
         // The target starts with a different cause, type, victim, sender, value and text, so a
         // field that assignment skipped would keep its old content and fail the row.
         ActionContext c(Action(Event::MouseEnter, Action::Hide, "x", "y"), 1.0, "z");
         c = full;
         return c;
       },
       Event::ButtonClicked, Action::SetText, "Label", "Button", true, 7.5, "seven"},
  };

  for (const ContextCase& c : cases) {
    // The checks are shared by all rows, so the trace adds the row's form to a failure message.
    SCOPED_TRACE(c.form);
    ActionContext context = c.make();
    EXPECT_EQ(context.GetCause(), c.cause);
    EXPECT_EQ(context.GetType(), c.type);
    // Victim and sender are char pointers and need a comparison by content; EXPECT_EQ would
    // compare addresses. GetText returns a std::string, for which EXPECT_EQ does compare the
    // content.
    EXPECT_STREQ(context.GetVictim(), c.victim);
    EXPECT_STREQ(context.GetSender(), c.sender);
    EXPECT_EQ(context.HasContext(), c.hasContext);
    // Exact equality is right for these doubles, since they are only copied and never computed.
    EXPECT_EQ(context.GetValue(), c.value);
    EXPECT_EQ(context.GetText(), c.text);
  }
}

}  // namespace
