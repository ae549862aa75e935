/*
 * Checks InjectedInput::Parse alone: which scripts it accepts, the actions it makes of them, and
 * which of its two error messages a refused script gets. No events are posted; the platform is
 * asked only for key codes by name.
 */
#include "shell/injected_input.h"

#include <gtest/gtest.h>

#include "platform/window/synthetic_input.h"

namespace {

using Action = InjectedInput::Action;
using Kind = InjectedInput::Kind;

TEST(InjectedInput, ReadsFramesActionsAndViewportPoints) {
  std::string error;
  // The text mixes leading blanks, a tab, empty entries, a negative coordinate and a closing
  // semicolon. Actions must come out in written order, also where two share a frame.
  auto input = InjectedInput::Parse(" 1 click 540 300;3\tmove -10 10 ;; 4 rclick 400 300; 4 rdown 1 2;"
                                    "5 rup 1 2; 6 down 0 0; 6 up 0 0;",
                                    error);
  ASSERT_TRUE(input) << error;
  EXPECT_EQ(input->Actions(), (std::vector<Action>{{1, Kind::Click, {540, 300}},
                                                   {3, Kind::Move, {-10, 10}},
                                                   {4, Kind::RightClick, {400, 300}},
                                                   {4, Kind::RightDown, {1, 2}},
                                                   {5, Kind::RightUp, {1, 2}},
                                                   {6, Kind::Down, {0, 0}},
                                                   {6, Kind::Up, {0, 0}}}));
  EXPECT_TRUE(InjectedInput::Parse("", error)->Actions().empty());
}

TEST(InjectedInput, ReadsKeysBySdlsNames) {
  std::string error;
  auto input = InjectedInput::Parse("2 key Home; 3 key  Left Shift ;4 key B", error);
  ASSERT_TRUE(input) << error;
  EXPECT_EQ(input->Actions(), (std::vector<Action>{{2, Kind::Key, {}, platform::SyntheticKeyFromName("Home")},
                                                   {3, Kind::Key, {}, platform::SyntheticKeyFromName("Left Shift")},
                                                   {4, Kind::Key, {}, platform::SyntheticKeyFromName("B")}}));
  // The comparison above would also hold if both sides were 0, so the codes are checked on their
  // own.
  for (const Action& action : input->Actions()) EXPECT_NE(action.key, 0);
  for (const char* text : {"1 key", "1 key   ", "1 key Hoem", "0 key Home"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(InjectedInput::Parse(text, error));
    EXPECT_FALSE(error.empty());
  }
  // The comma operator runs Parse first and then yields `error`, so find sees the message of this
  // call.
  EXPECT_NE((InjectedInput::Parse("1 key Hoem", error), error).find("names no key"), std::string::npos) << error;
}

TEST(InjectedInput, RefusesWhatItCannotRead) {
  // Each text breaks one rule: frame 0, an unknown word, too few or too many words, trailing
  // characters, a negative frame, a number out of range. In the last one a good second entry does
  // not save the script.
  for (const char* text : {"0 click 1 2", "1 tap 1 2", "1 click 1", "1 click 1 2 3", "1 click 1x 2",
                           "-1 click 1 2", "1 click 1 99999999999", "click 1 2 3; 1 move 1 1"}) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(InjectedInput::Parse(text, error));
    EXPECT_NE(error.find("is not <frame from 1>"), std::string::npos) << error;
  }
}

}  // namespace
