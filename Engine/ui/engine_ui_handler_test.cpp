/*
 * Drives the option-panel handler through a real UI manager and checks both directions: what it
 * asks of the engine and what it answers. Effects supplies an EngineUIHost whose functions write
 * text lines or read its fields. Send plays a control named "Opt", and recorders registered under
 * "Opt" and "CCText" keep the actions sent back. The table tests run their rows on one fixture, so
 * recorded lines and answers have to be emptied between rows, while changes to the engine's state
 * carry over.
 */
#include "ui/engine_ui_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "platform/text/fixed/fixed_font.h"
#include "ui/ui_manager.h"

namespace {

using UI::Action;
using UI::ActionContext;

// Everything the handler asks of the engine, as lines.
struct Effects {
  std::vector<std::string> lines;
  bool windowed = false;
  bool captions = true;
  uint32_t clearColor = 0xFF000000;
  // Channel 3 starts out playing and none is suspended. The host's functions read these sets but
  // don't change them, so a row can't alter what a later row finds.
  std::set<int32_t> suspended, playing{3};

  // The functions hold a pointer to this object, so it has to outlive each host made from it.
  // Copies of a host write to the same lines.
  EngineUIHost Host() {
    EngineUIHost host;
    auto note = [this](std::string line) { lines.push_back(std::move(line)); };
    host.quit = [note] { note("quit"); };
    host.querySaveOnExit = [note](const UI::ActionContext&) { note("query"); };
    host.setWindowed = [note](bool on) { note(on ? "windowed" : "full screen"); };
    // setWindowed notes the call without changing this field, so the window stays full screen and
    // a toggle asks for "windowed".
    host.isWindowed = [this] { return windowed; };
    host.setWindowMode = [note](int32_t mode) { note("mode " + std::to_string(mode)); };
    host.windowMode = [] { return 2; };
    host.pauseViewport = [note](bool paused) { note(paused ? "pause" : "resume"); };
    // Gives 0.25, 0.5 and 0.75 for groups 0, 1 and 2. As the volumes differ, a handler that mixed
    // up two groups would answer the wrong percentage.
    host.groupVolume = [](int32_t group) { return 0.25 * (group + 1); };
    host.setGroupVolume = [note](int32_t group, int32_t percent) {
      note("volume " + std::to_string(group) + " " + std::to_string(percent));
    };
    host.channelPlaying = [this](int32_t channel) { return playing.count(channel) != 0; };
    host.playOnChannel = [note](int32_t channel, const std::string& sound) {
      note("play " + std::to_string(channel) + " " + sound);
    };
    host.channelSuspended = [this](int32_t channel) { return suspended.count(channel) != 0; };
    host.suspendChannel = [note](int32_t channel, bool suspend) {
      note((suspend ? "suspend " : "restore ") + std::to_string(channel));
    };
    host.captions = [this] { return captions; };
    host.setCaptions = [note](bool on) { note(on ? "captions on" : "captions off"); };
    host.clearColor = [this] { return clearColor; };
    // Unlike the other setters this one also stores its value, so a later question about the matte
    // sees the new colour.
    host.setClearColor = [this, note](uint32_t color) {
      clearColor = color;
      char text[16];
      std::snprintf(text, sizeof text, "matte %08X", color);
      note(text);
    };
    return host;
  }
};

// Keeps what reaches one name.
struct Recorder final : UI::CanTakeAction {
  bool TakeAction(const ActionContext& context) override {
    seen.push_back(context);
    return true;
  }
  std::vector<ActionContext> seen;
};

class EngineUIHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.RegisterHandler("Opt", &answers);
    manager.RegisterHandler("CCText", &captionText);
    // Colour set 4 is the one set defined, with normal colour FF112233; the matte tests use 5 and
    // 9 as unknown sets.
    manager.InitFonts({}, {{4, {0xFF112233, 0, 0, 0}}});
  }
  // "Opt" is the sender of the action, and therefore the name that an answer comes back to.
  bool Send(const char* victim, Action::Type type, double value, const char* text = "") {
    return manager.TakeAction(ActionContext(Action(UI::Event::ButtonClicked, type, victim, "Opt"), value, text));
  }
  // The values answered to the control, then forgotten.
  std::vector<double> Answers() {
    std::vector<double> values;
    for (const ActionContext& a : answers.seen) {
      EXPECT_EQ(a.GetType(), Action::SetValue);
      values.push_back(a.GetValue());
    }
    answers.seen.clear();
    return values;
  }

  // Declared before the manager, whose host points into it: members are built in this order and
  // destroyed in reverse.
  Effects effects;
  UIManager manager{nullptr, UIManagerHost{}, effects.Host(), UITextureLoader::SurfaceSource{},
                    std::make_unique<platform::text::fixed::FixedFontSystem>()};
  Recorder answers, captionText;
};

// Fractions are dropped: 2.9 gives mode 2, 73.6 gives 73 percent and 31.5 gives channel 31.
// Channels 32, -1 and NaN lie outside 0 to 31 and cause no engine call. A row with no lines must
// still return true, since the name is known even when there is nothing to do.
TEST_F(EngineUIHandlerTest, CommandsReachTheEngine) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* victim;
    Action::Type type;
    double value;
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"Engine_GameWindow", Action::Hide, -1, "", {"quit"}},
      {"Engine_GameWindow", Action::Hide, 0, "", {"query"}},
      {"Engine_GameWindow", Action::Expand, 0, "", {"windowed"}},
      {"Engine_GameWindow", Action::Collapse, 0, "", {"full screen"}},
      {"Engine_GameWindow", Action::ToggleCollapsed, 0, "", {"windowed"}},
      {"Engine_GameWindow", Action::Enable, 0, "", {"resume"}},
      {"Engine_GameWindow", Action::Disable, 0, "", {"pause"}},
      {"Engine_GameWindow", Action::SetValue, 2.9, "", {"mode 2"}},
      {"Engine_GameWindow", Action::Show, 0, "", {}},
      {"Engine_VoiceVolume", Action::SetValue, 73.6, "", {"volume 0 73"}},
      {"Engine_MusicVolume", Action::SetValue, 10, "", {"volume 1 10"}},
      {"Engine_FXVolume", Action::SetValue, 0, "", {"volume 2 0"}},
      {"Engine_VoiceVolume", Action::SetText, 0, "hello", {"play 28 hello"}},
      {"Engine_FXVolume", Action::SetText, 0, "ping", {"play 24 ping"}},
      {"Engine_Sound", Action::Hide, 5, "", {"suspend 5"}},
      {"Engine_Sound", Action::Show, 31.5, "", {"restore 31"}},
      {"Engine_Sound", Action::ToggleHidden, 6, "", {"suspend 6"}},
      {"Engine_Sound", Action::SetText, 3, "busy", {}},  // channel 3 plays
      {"Engine_Sound", Action::SetText, 4, "ok", {"play 4 ok"}},
      {"Engine_Sound", Action::Hide, 32, "", {}},
      {"Engine_Sound", Action::Hide, -1, "", {}},
      {"Engine_Sound", Action::Hide, nan, "", {}},
      {"Engine_ClosedCaption", Action::SetValue, 0, "", {"captions off"}},
      {"Engine_ClosedCaption", Action::Show, 1, "", {"captions on"}},
      {"Engine_Matte", Action::SetValue, 4, "", {"matte FF112233"}},
      {"Engine_Matte", Action::SetValue, 9, "", {}},  // no such colour set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.victim) + " " + std::to_string(int(c.type)) + " " + std::to_string(c.value));
    effects.lines.clear();
    EXPECT_TRUE(Send(c.victim, c.type, c.value, c.text));
    EXPECT_EQ(effects.lines, c.lines);
  }
}

TEST_F(EngineUIHandlerTest, QuestionsAreAnsweredToTheSender) {
  // Equal to the normal colour of set 4, so asking the matte about 4 answers 1, while the unknown
  // set 5 answers 0.
  effects.clearColor = 0xFF112233;
  struct Case {
    const char* victim;
    double value;
    double answer;
  } cases[] = {
      {"Engine_GameWindow", 2, 1.0},     {"Engine_GameWindow", 1, 0.0}, {"Engine_VoiceVolume", 0, 25.0},
      {"Engine_MusicVolume", 0, 50.0},   {"Engine_FXVolume", 0, 75.0},  {"Engine_ClosedCaption", 0, 1.0},
      {"Engine_Matte", 4, 1.0},          {"Engine_Matte", 5, 0.0},      {"Engine_Font", 100, 1.0},
      {"Engine_Font", 100.9, 1.0},       {"Engine_Font", 102, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.victim) + " " + std::to_string(c.value));
    EXPECT_TRUE(Send(c.victim, Action::GetValue, c.value));
    // Stops the test here when nothing was answered, because the next line reads the first
    // element. Answers() then empties the recorder, so the following row again expects exactly
    // one.
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].GetCause(), UI::Event::EngineCommand);
    EXPECT_EQ(Answers(), std::vector<double>{c.answer});
  }
}

TEST_F(EngineUIHandlerTest, CaptionsShowOrHideTheCaptionText) {
  Send("Engine_ClosedCaption", Action::SetValue, 0);
  // The value decides, not the action type: a hide with 7 turns the captions on and reaches the
  // text as a show with 1.
  Send("Engine_ClosedCaption", Action::Hide, 7);
  ASSERT_EQ(captionText.seen.size(), 2u);
  EXPECT_EQ(captionText.seen[0].GetType(), Action::Hide);
  EXPECT_EQ(captionText.seen[0].GetValue(), 0.0);
  EXPECT_EQ(captionText.seen[1].GetType(), Action::Show);
  EXPECT_EQ(captionText.seen[1].GetValue(), 1.0);
}

TEST_F(EngineUIHandlerTest, TheFontScaleFollowsOnlyUsableValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    double scale;
  } cases[] = {{125, 1.25}, {0, 1.25}, {-50, 1.25}, {nan, 1.25}, {80, 0.8}};
  for (const Case& c : cases) {
    Send("Engine_Font", Action::SetValue, c.value);
    EXPECT_DOUBLE_EQ(manager.EngineHandler().FontScale(), c.scale) << c.value;
  }
  EXPECT_FLOAT_EQ(manager.Renderer().FontScale(), 0.8f) << "the renderer rescaled";
}

TEST_F(EngineUIHandlerTest, UnknownNamesAreRefused) {
  // Called directly rather than through the manager, so the result is the handler's own refusal.
  EngineUIHandler handler(manager, effects.Host());
  EXPECT_FALSE(handler.TakeAction(ActionContext(Action(UI::Event::ButtonClicked, Action::Show, "Engine_Other", "x"))));
  EXPECT_TRUE(effects.lines.empty());
}

}  // namespace
