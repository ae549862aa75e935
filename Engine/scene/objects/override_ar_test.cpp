// Overrides in a running scene: the checks of their functions, the messaging
// name's registration and renames, receiving and sending actions.
#include "scene/objects/override_ar.h"

#include <gtest/gtest.h>

#include <string>

#include "scene_fixture.h"

namespace {

// A receiver that takes everything.
struct Recorder final : UI::CanTakeAction {
  bool TakeAction(const UI::ActionContext&) override { return true; }
};

// The constructor begins a scene that holds just a Summary and runs no frame of its own. Each test
// therefore decides when the first active frame comes, which is the moment messaging names are
// registered.
class OverrideTest : public SceneFixture {
 protected:
  OverrideTest() {
    WriteScene("s1", "AR:Summary{ env = 'x' }");
    Begin("MainStream", "s1");
  }
  std::string Do(const std::string& code) { return Run("MainStream", code); }
  std::string Get(const std::string& expression) { return Eval("MainStream", expression); }
  // The receiver registered under `name`; null when none.
  UI::CanTakeAction* Receiver(const std::string& name) {
    auto found = receivers.find(name);
    return found == receivers.end() ? nullptr : found->second;
  }
  // Gives null when the global is no override. The handle is popped again, so the Lua stack is
  // left as it was.
  OverrideAR* Object(const std::string& global) {
    lua_getglobal(State(), global.c_str());
    auto* object = dynamic_cast<OverrideAR*>(AR::FromHandle(State(), -1));
    lua_pop(State(), 1);
    return object;
  }
};

// The accepted cases matter as much as the refused ones: "ReceiveMessage", "OnKeyDown" and `tag`
// are not among the checked keys, so they may hold any value, and nil removes a function that was
// set.
TEST_F(OverrideTest, EventFunctionsMustBeFunctions) {
  struct Case {
    const char* code;
    const char* error;  // a fragment; empty: accepted
  } cases[] = {
      {"o = AR:Override{ OnLeftClick = function() end, ReceiveMessage = 5, OnKeyDown = 'x', tag = 1 }", ""},
      {"o = AR:Override{ OnLeftClick = 5 }", "OnLeftClick must be set to a function"},
      {"o = AR:Override{ Send = true }", "Send must be set to a function"},
      {"o = AR:Override{ Render = {} }", "Render must be set to a function"},
      {"o = AR:Override{ function() end }", "string key expected, got number"},
      {"o = AR:Override{ messagingName = 7 }", "messagingName must be a string"},
      {"o = AR:Override{} o.OnLeftClick = 5", "OnLeftClick must be set to a function or to nil"},
      {"o = AR:Override{ OnKey = function() end } o.OnKey = nil assert(o.OnKey == nil)", ""},
      {"o = AR:Override{} o.RunOnce = function() end assert(type(o.RunOnce) == 'function')", ""},
      {"o = AR:Override{} o.OnKeyDown = 5 assert(o.OnKeyDown == 5)", ""},  // not an event function
  };
  for (const Case& c : cases) {
    const std::string error = Do(c.code);
    if (!*c.error) {
      EXPECT_EQ(error, "") << c.code;
      continue;
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    // Refused at creation: the creator's table argument is named.
    if (std::string(c.code).find("o.") == std::string::npos) {
      // The code reports argument 2 of the creator, but for a call written with a colon Lua leaves
      // the object out of the count, so the message says #1.
      EXPECT_NE(error.find("bad argument #1 to 'Override'"), std::string::npos) << c.code << ": " << error;
    }
  }
  Frame();  // what a refused creation left goes with the frame
}

// Two objects ask for the same name and the one created first gets it. The other loses its name
// inside the object while the field in its script table stays, so the two have to be checked
// apart.
TEST_F(OverrideTest, TheNameIsRegisteredOnTheFirstFrameAndOnlyOnce) {
  WarningLog log;
  ASSERT_EQ(Do("bell = AR:Override{ messagingName = 'Bell' } twin = AR:Override{ messagingName = 'Bell' } "
               "late = AR:Override{ active = false, messagingName = 'Late' } quiet = AR:Override{}"),
            "");
  EXPECT_EQ(Receiver("Bell"), nullptr) << "not before its first frame";
  Frame();
  EXPECT_EQ(Receiver("Bell"), Object("bell"));
  EXPECT_EQ(Receiver("Late"), nullptr) << "an inactive object has not run yet";
  EXPECT_EQ(Get("twin.messagingName"), "Bell") << "a script field, not the registration";
  EXPECT_EQ(Object("twin")->MessagingName(), "");
  EXPECT_NE(log.All().find("Name 'Bell' already registered for messaging."), std::string::npos);
  // "Send" is the method only while there is a name; otherwise the script table's value.
  EXPECT_EQ(Get("type(bell.Send) .. ' ' .. tostring(twin.Send)"), "function nil");

  // A reset runs the first-frame step again; the name stays registered.
  ASSERT_EQ(Do("bell:Reset() late.active = true"), "");
  Frame();
  EXPECT_EQ(Receiver("Bell"), Object("bell"));
  EXPECT_EQ(Object("bell")->MessagingName(), "Bell");
  EXPECT_EQ(Receiver("Late"), Object("late"));
  // Still the one warning caused by `twin`. Had the reset made `bell` register again, its own
  // entry would have counted as taken and added a second.
  EXPECT_EQ(log.Warnings().size(), 1u);

  // Assigning the field registers nothing; the object's end unregisters.
  ASSERT_EQ(Do("quiet.messagingName = 'Quiet'"), "");
  Frame();
  EXPECT_EQ(Receiver("Quiet"), nullptr);
  WriteScene("s2", "AR:Summary{ env = 'y' }");
  // The change of scene destroys the objects of the first one, and their destructors take the
  // names out of `receivers`.
  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s2", 0));
  Frame();
  EXPECT_EQ(Receiver("Bell"), nullptr);
  EXPECT_EQ(Receiver("Late"), nullptr);
}

// Takes one object through a chain of renames and checks after each which of the three names leads
// to it.
TEST_F(OverrideTest, SetMessagingNameRenamesTakesOverOrKeepsTheOldName) {
  Recorder other;
  // Put into the map directly, so the name is held by a receiver that is no scene object.
  receivers["Taken"] = &other;
  ASSERT_EQ(Do("bell = AR:Override{ messagingName = 'Bell' }"), "");
  Frame();
  OverrideAR* bell = Object("bell");
  // Begins after the first frame, so it counts only the warnings of the renames.
  WarningLog log;
  struct Case {
    const char* call;
    const char* result;
    const char* name;            // the messaging name afterwards
    const char* holder;          // the name that reaches the object afterwards; empty: none
  } cases[] = {
      {"bell:SetMessagingName('Bell')", "true", "Bell", "Bell"},
      {"bell:SetMessagingName('Taken')", "false", "Bell", "Bell"},  // refused: the old name still works
      {"bell:SetMessagingName('Gong')", "true", "Gong", "Gong"},
      {"bell:SetMessagingName('Taken', true)", "true", "Taken", "Taken"},
      {"bell:SetMessagingName('')", "true", "", ""},
      {"bell:SetMessagingName('Gong', false)", "true", "Gong", "Gong"},
  };
  // Each case starts from the name the one before left. The same name "Taken" is refused without
  // force and taken with it, and the empty name gives it up.
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.call), c.result) << c.call;
    EXPECT_EQ(bell->MessagingName(), c.name) << c.call;
    // All three names are looked up every time, which also shows that the former name no longer
    // reaches the object.
    for (const char* name : {"Bell", "Gong", "Taken"}) {
      const bool reaches = std::string(name) == c.holder;
      EXPECT_EQ(Receiver(name) == bell, reaches) << c.call << " " << name;
    }
  }
  // Only the refused rename warns. Taking the name by force and giving it up are silent.
  EXPECT_EQ(log.Warnings().size(), 1u);
  EXPECT_NE(log.All().find("Name 'Taken' already registered for messaging."), std::string::npos);
  EXPECT_EQ(Receiver("Taken"), nullptr) << "given up by the empty name, not handed back";

  // An explicit nil for `force`, a number as name and a timer as self: each is refused by its type
  // check before any name changes.
  for (const char* bad : {"bell:SetMessagingName('X', nil)", "bell:SetMessagingName(5)",
                          "bell.SetMessagingName(AR:Timer{ duration = 1 }, 'X')"})
    EXPECT_NE(Do(bad).find("expected"), std::string::npos) << bad;
  EXPECT_EQ(bell->MessagingName(), "Gong");
}

TEST_F(OverrideTest, ReceiveMessageAnswersWithItsBoolean) {
  ASSERT_EQ(Do(R"(
    answer = nil
    bell = AR:Override{ messagingName = 'Bell', ReceiveMessage = function(self, m)
      got = table.concat({ tostring(self == bell), m.action, m.victim, m.sender, m.text, m.value, m.cause }, ' ')
      return answer
    end }
    mute = AR:Override{ messagingName = 'Mute' }
  )"),
            "");
  Frame();
  // The victim is "Bell", the sender "Rope", the value 3 and the text "ding". The function joins
  // them with the action and its cause into one string, so a swapped field would show.
  const UI::ActionContext action(UI::Action(UI::Event::ButtonClicked, UI::Action::SetText, "Bell", "Rope"), 3, "ding");
  // `answer` is still nil at this point, and nil counts as not taken.
  EXPECT_FALSE(Receiver("Bell")->TakeAction(action));
  EXPECT_EQ(Get("got"), "true setText Bell Rope ding 3 buttonClicked");
  for (const char* answer : {"true", "false", "nil"}) {
    Do(std::string("answer = ") + answer);
    EXPECT_EQ(Receiver("Bell")->TakeAction(action), std::string(answer) == "true") << answer;
  }
  Do("bell.ReceiveMessage = function() end");
  EXPECT_FALSE(Receiver("Bell")->TakeAction(action)) << "no result";
  EXPECT_FALSE(Receiver("Mute")->TakeAction(action)) << "no function";

  Do("bell.ReceiveMessage = function() return 1 end");
  // The number 1 would be true to Lua, but a result that is neither boolean nor nil is fatal
  // instead of being converted.
  EXPECT_FATAL(Receiver("Bell")->TakeAction(action), "Lua call",
               "Error running override 'ReceiveMessage': ReceiveMessage returned number; it must return a boolean or nil");
}

TEST_F(OverrideTest, AMessageGoesFromTheSceneToTheOverrideAndBack) {
  // Sent actions are delivered to the registered receivers with this set, so a message can travel
  // to the override and its reply back to the scene.
  routeToReceivers = true;
  ASSERT_EQ(Do(R"(
    Scene.ReceiveMessage = function(m)
      heard = m.action .. ' from ' .. m.sender .. ': ' .. m.text .. ' ' .. m.value
      return true
    end
    bell = AR:Override{ messagingName = 'Bell', ReceiveMessage = function(self, m)
      if m.sender ~= 's1' then return false end
      return self:Send('setValue', 's1', m.value + 1, 'rung', false)
    end }
  )"),
            "");
  Frame();
  // The scene sends the value 1, the override answers with 1 + 1 = 2, and the scene's function
  // returns true. That answer passes back through the override's own Send, so the first call
  // yields true as well.
  EXPECT_EQ(Get("Message:Send('setText', 'Bell', 1)"), "true");
  EXPECT_EQ(Get("heard"), "setValue from Bell: rung 2");
  // The message and the reply, in that order: index 1 is the one the override sent.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].GetCause(), UI::Event::EngineCommand);
  EXPECT_EQ(std::string(sent[1].GetSender()), "Bell");

  // Send reads its arguments as Message:Send does.
  autotext["RUNG"] = "Rung twice";
  EXPECT_EQ(Get("bell:Send('setText', 's1', 0, 'RUNG')"), "true");
  EXPECT_EQ(Get("heard"), "setText from Bell: Rung twice 0");
  EXPECT_NE(Get("bell:Send('ring', 's1')").find("Action type 'ring' invalid"), std::string::npos);
  EXPECT_NE(Get("bell:Send('setText', 's1', 0, 'NOPE')").find("Autotext reference 'NOPE' invalid"),
            std::string::npos);
  // No receiver has this name, so the answer is a plain false and no error.
  EXPECT_EQ(Get("bell:Send('show', 'Nobody')"), "false");
  // A kept Send function refuses once the name is gone.
  EXPECT_NE(Do("local send = bell.Send bell:SetMessagingName('') send(bell, 'show', 's1')").find("messagingName"),
            std::string::npos);
}

// The first "on" comes from the object's first frame and the second from making it active again.
// Done is called twice but noted once, and it is already in the list without a further frame, so
// "OnDone" runs inside the call.
TEST_F(OverrideTest, DoneActivationAndDeactivationReachTheScript) {
  ASSERT_EQ(Do(R"(
    seen = {}
    local function note(what) return function() seen[#seen + 1] = what end end
    bell = AR:Override{ OnActivation = note('on'), OnDeactivation = note('off'), OnDone = note('done') }
  )"),
            "");
  Frame();
  Do("bell.active = false");
  Frame();
  Do("bell.active = true");
  Frame();
  Do("bell:Done() bell:Done()");
  EXPECT_EQ(Get("table.concat(seen, ' ') .. ' ' .. tostring(bell.done)"), "on off on done true");
}

}  // namespace
