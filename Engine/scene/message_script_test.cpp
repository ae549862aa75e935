// "Message": actions sent from a scene, and rectangles in action values.
#include "scene/message_script.h"

#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace {

class MessageScriptTest : public SceneFixture {
 protected:
  // Every test starts with scene s1 current in MainStream, which is why the actions sent from
  // there carry "s1" as sender.
  MessageScriptTest() {
    WriteScene("s1", "AR:Summary{ env = 'x' }");
    Begin("MainStream", "s1");
  }
};

// The upper-case 'SETTEXT' must load as the same type as 'setText'. The second and third cases
// differ in the last argument: 'GREETING' becomes "Ahoy" by default and stays as it is with false.
TEST_F(MessageScriptTest, SendAddressesAnActionFromTheScene) {
  autotext["GREETING"] = "Ahoy";
  takeActions = true;
  const struct {
    const char* code;
    UI::Action::Type type;
    const char* victim;
    double value;
    const char* text;
  } cases[] = {
      {"Message:Send('show', 'InvDialog')", UI::Action::Show, "InvDialog", 0.0, ""},
      {"Message:Send('SETTEXT', 'Caption', 2, 'GREETING')", UI::Action::SetText, "Caption", 2.0, "Ahoy"},
      {"Message:Send('setText', 'Caption', 0, 'GREETING', false)", UI::Action::SetText, "Caption", 0.0, "GREETING"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    sent.clear();
    EXPECT_EQ(Eval("MainStream", c.code), "true");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].GetType(), c.type);
    EXPECT_EQ(sent[0].GetCause(), UI::Event::EngineCommand);
    EXPECT_STREQ(sent[0].GetVictim(), c.victim);
    EXPECT_STREQ(sent[0].GetSender(), "s1");
    EXPECT_EQ(sent[0].GetValue(), c.value);
    EXPECT_EQ(sent[0].GetText(), c.text);
  }
  // The script sees the receiver's refusal as false, not as an error.
  takeActions = false;
  EXPECT_EQ(Eval("MainStream", "Message:Send('hide', 'Nobody')"), "false");
}

// The number 1 is no substitute for a boolean, and the call with a dot passes Scene as self to
// reach the object check.
TEST_F(MessageScriptTest, SendRefusesWhatItCannotSend) {
  const struct {
    const char* code;
    const char* error;
  } cases[] = {
      {"Message:Send('jump', 'Caption')", "Action type 'jump' invalid"},
      {"Message:Send('setText', 'Caption', 0, 'UNKNOWN')", "Autotext reference 'UNKNOWN' invalid"},
      {"Message:Send('setText', 'Caption', 0, 'x', 1)", "boolean expected"},
      {"Message:Send('show')", "string expected"},
      {"Message.Send(Scene, 'show', 'x')", "QV.Message expected"},
      {"Message:Fly()", "QV.Message does not have field 'Fly'"},
  };
  for (const auto& c : cases) EXPECT_NE(Run("MainStream", c.code).find(c.error), std::string::npos) << c.code;
  // Each error must be raised before the host is offered the action.
  EXPECT_TRUE(sent.empty());
}

// A scene named UI_Main_SC may not send under its own name: without a control's name the call
// fails and nothing is recorded, so the one action in sent comes from the second call.
TEST_F(MessageScriptTest, ThePlayersUISendsForTheControlWhoseEventRuns) {
  WriteScene("UI_Main_SC", "AR:Summary{ env = 'ui' }");
  Begin("Menu", "UI_Main_SC");
  EXPECT_NE(Run("Menu", "Message:Send('show', 'InvDialog')").find("Message sent from UI but it wasn't sent from a control"),
            std::string::npos);
  topMessageSender = "InvButton";
  EXPECT_EQ(Run("Menu", "Message:Send('show', 'InvDialog')"), "");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_STREQ(sent[0].GetSender(), "InvButton");
}

// The round trip keeps all four edges; the printed size is 300 - 1 by 400 - 2. For a right edge of
// 65535 the expected answer is -1 instead of a script error.
TEST_F(MessageScriptTest, RectanglesTravelAsOneNumber) {
  EXPECT_EQ(Eval("MainStream", "Message:DecodeRect(Message:EncodeRect(Rect:New(1, 2, 300, 400)))"),
            "(1,2,300,400) - 299x398");
  EXPECT_EQ(Eval("MainStream", "Message:EncodeRect(Rect:New(0, 0, 65535, 10))"), "-1");
}

}  // namespace
