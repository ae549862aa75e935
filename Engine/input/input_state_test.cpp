/*
 * Drives InputState with a FakeInputHost that serves as both the engine host and the root handler.
 * Engine actions and forwarded key events therefore land in one list, calls, and comparing that
 * list checks their order as well as their content. A parameterised table covers single debug keys
 * in given situations, while the separate tests cover sequences: holding, releasing, toggling and
 * clearing.
 */
#include "input/input_state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_input_host.h"
#include "platform/window/virtual_keys.h"

namespace {

namespace vk = platform::vk;
using Calls = std::vector<std::string>;

// These flags end up in the high half of the key data: with a repeat count of 1 they read
// 0x40000001 and 0xC0000001.
constexpr uint32_t kRepeatFlags = 0x4000;
constexpr uint32_t kUpFlags = 0xC000;

// Three presses without a release give one key-down but three key events, since the key-down is
// sent just for a key not yet held.
TEST(InputState, HeldKeyGivesOneKeyDownManyKeysAndOneKeyUp) {
  FakeInputHost host;
  InputState input(host, host);
  input.OnKeyDown('A', 1, 0);
  input.OnKeyDown('A', 1, kRepeatFlags);
  input.OnKeyDown('A', 1, kRepeatFlags);
  EXPECT_TRUE(input.IsKeyHeld('A'));
  input.OnKeyUp('A', 1, kUpFlags);
  input.OnKeyUp('A', 1, kUpFlags);  // a second release is not sent again
  EXPECT_EQ(host.calls, (Calls{"keydown 0x41 0x1", "key 0x41 0x1", "key 0x41 0x40000001",
                               "key 0x41 0x40000001", "keyup 0x41 0xC0000001"}));
  EXPECT_FALSE(input.AnyKeyHeld());
}

TEST(InputState, ReleaseAllKeysSendsEachHeldKeyUp) {
  FakeInputHost host;
  InputState input(host, host);
  input.OnKeyDown(vk::kShift, 1, 0);
  input.OnKeyDown('B', 1, 0);
  input.OnKeyDown(vk::kF2, 1, 0);  // consumed: never held
  // Dropping the calls made by the presses leaves the releases alone in the list.
  host.calls.clear();
  input.ReleaseAllKeys();
  // Held keys come out in ascending key code, the order of the map, and with key data 0 because no
  // message stands behind these releases.
  EXPECT_EQ(host.calls, (Calls{"keyup 0x10 0x0", "keyup 0x42 0x0"}));
  EXPECT_FALSE(input.AnyKeyHeld());
  // The forced release goes through OnKeyUp, which also clears the Shift flag.
  EXPECT_FALSE(input.shiftHeld);
}

TEST(InputState, CtrlShiftTabTogglesDebugModeAndNeverReachesTheScenes) {
  FakeInputHost host;
  InputState input(host, host);
  input.OnKeyDown(vk::kTab, 1, 0);  // alone: an ordinary key
  // Tab was forwarded here, so it is held and must be released; otherwise the later Tab release
  // would be sent to the root and the list would not stay empty.
  input.OnKeyUp(vk::kTab, 1, kUpFlags);
  input.OnKeyDown(vk::kControl, 1, 0);
  input.OnKeyDown(vk::kShift, 1, 0);
  host.calls.clear();
  input.OnKeyDown(vk::kTab, 1, 0);
  EXPECT_TRUE(input.debugMode);
  // The consumed press never marked Tab as held, so its release is dropped too.
  input.OnKeyUp(vk::kTab, 1, kUpFlags);
  input.OnKeyDown(vk::kTab, 1, 0);
  EXPECT_FALSE(input.debugMode);
  // The message is evaluated just on failure, when the list has a first element.
  EXPECT_TRUE(host.calls.empty()) << host.calls.front();
  input.OnKeyUp(vk::kShift, 1, kUpFlags);
  EXPECT_FALSE(input.shiftHeld);
  EXPECT_TRUE(input.ctrlHeld);
}

// One key pressed in a given situation: what the engine did, which switches
// flipped, and whether the scenes saw the key.
using Switch = bool InputState::*;
// The switches compared before and after a key press. The mouse buttons and the Shift and Ctrl
// flags are left out, so a change to those would go unnoticed by the table.
constexpr Switch kSwitches[] = {&InputState::debugMode,           &InputState::diagnosticsShown,
                                &InputState::screenshotRequested, &InputState::cheatDialogRequested,
                                &InputState::fastConversation,    &InputState::overlayMovieList,
                                &InputState::overlaySoundList,    &InputState::watchDialogShown};

// The fields from debugMode to scene set up the situation, with overlay as the starting value of
// diagnosticsShown. The rest is the expected outcome; switches missing from flipped must keep
// their value.
struct DebugKeyCase {
  const char* name;
  uint32_t key;
  bool debugMode, running, paused, overlay;
  const char* scene;
  Calls engineCalls;  // besides the key itself
  bool forwarded;
  std::vector<Switch> flipped;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name instead of the raw
// bytes of the struct.
void PrintTo(const DebugKeyCase& c, std::ostream* os) { *os << c.name; }

class DebugKeys : public testing::TestWithParam<DebugKeyCase> {};

TEST_P(DebugKeys, ActOnlyInTheirSituation) {
  const DebugKeyCase& c = GetParam();
  FakeInputHost host;
  host.running = c.running;
  host.paused = c.paused;
  host.mainScene = c.scene;
  // Starting in full screen makes F6 and F7 real changes, while F8 asks for the mode already set
  // and must call nothing.
  host.windowMode = 2;
  InputState input(host, host);
  input.debugMode = c.debugMode;
  input.diagnosticsShown = c.overlay;
  std::vector<bool> expectedSwitches;
  // The inequality works as an exclusive or: a listed switch is expected inverted, another
  // unchanged. For FastConversation, diagnosticsShown starts false and is listed, so true is
  // expected. This has to be computed before the key press changes the switches.
  for (Switch s : kSwitches)
    expectedSwitches.push_back((input.*s) != (std::find(c.flipped.begin(), c.flipped.end(), s) != c.flipped.end()));

  input.OnKeyDown(c.key, 1, 0);

  // Engine calls come first because the debug handling runs before forwarding. LoaderOnTitleScene
  // thus expects "openloader", "keydown 0x4C 0x1", "key 0x4C 0x1".
  Calls expected = c.engineCalls;
  if (c.forwarded) {
    std::string code = Format("0x%02X", c.key);
    expected.push_back("keydown " + code + " 0x1");
    expected.push_back("key " + code + " 0x1");
  }
  EXPECT_EQ(host.calls, expected);
  // A key is held exactly when it was forwarded, which ties its later release to the same
  // decision.
  EXPECT_EQ(input.IsKeyHeld(c.key), c.forwarded);
  std::vector<bool> switches;
  for (Switch s : kSwitches) switches.push_back(input.*s);
  EXPECT_EQ(switches, expectedSwitches);
}

// The cases pair a key that acts with the same key under a condition that stops it. The loader
// case uses "S0" against the "s0" in the code to show that letter case is ignored. The name of
// each case becomes part of the test name, so it must be unique and made of characters GoogleTest
// accepts.
INSTANTIATE_TEST_SUITE_P(
    InputState, DebugKeys,
    testing::Values(
        // key, debug, running, paused, overlay, scene, engine calls, forwarded, switch
        DebugKeyCase{"CheatRequest", 'C', true, true, false, false,
                      "s0", {}, true, {&InputState::cheatDialogRequested}},
        DebugKeyCase{"CheatNotWhilePaused", 'C', true, true, true, false, "s0", {}, true, {}},
        DebugKeyCase{"CheatNotWithoutDebug", 'C', false, true, false, false, "s0", {}, true, {}},
        DebugKeyCase{"CheatNotWhileBooting", 'C', true, false, false, false, "s0", {}, true, {}},
        DebugKeyCase{"Diagnostics", 'D', true, true, false, false, "s0", {}, true, {&InputState::diagnosticsShown}},
        DebugKeyCase{"FastConversation", 'F', true, true, false, false,
                      "s0", {}, true, {&InputState::fastConversation, &InputState::diagnosticsShown}},
        DebugKeyCase{"LoaderOnTitleScene", 'L', true, true, false, false, "S0", {"openloader"}, true, {}},
        DebugKeyCase{"NoLoaderElsewhere", 'L', true, true, false, false, "s1", {}, true, {}},
        DebugKeyCase{"MovieListNeedsOverlay", 'M', false, false, false, true,
                      "s0", {}, true, {&InputState::overlayMovieList}},
        DebugKeyCase{"MovieListHiddenOverlay", 'M', true, true, false, false, "s0", {}, true, {}},
        DebugKeyCase{"SoundList", 'S', false, true, false, true, "s0", {}, true, {&InputState::overlaySoundList}},
        DebugKeyCase{"ScreenshotWhileBooting", 'P', true, false, false, false,
                      "s0", {}, true, {&InputState::screenshotRequested}},
        DebugKeyCase{"NoScreenshotWhilePaused", 'P', true, true, true, false, "s0", {}, true, {}},
        DebugKeyCase{"WatchDialog", 'W', true, true, false, false, "s0", {}, true, {&InputState::watchDialogShown}},
        DebugKeyCase{"F2Swallowed", vk::kF2, false, true, false, false, "s0", {}, false, {}},
        DebugKeyCase{"F5RefreshesPlayer", vk::kF5, true, true, false, false, "s0", {"refreshplayer"}, false, {}},
        DebugKeyCase{"F5WithoutDebug", vk::kF5, false, true, false, false, "s0", {}, false, {}},
        DebugKeyCase{"F6Windowed", vk::kF6, true, true, false, false, "s0", {"windowmode 1"}, false, {}},
        DebugKeyCase{"F6WithoutDebugReachesNoScript", vk::kF6, false, true, false, false, "s0", {}, false, {}},
        DebugKeyCase{"F7NoMode", vk::kF7, true, true, false, false, "s0", {"windowmode 0"}, false, {}},
        DebugKeyCase{"F8AlreadyFullScreen", vk::kF8, true, true, false, false, "s0", {}, false, {}},
        DebugKeyCase{"F10Quits", vk::kF10, true, true, true, false, "s0", {"quit"}, false, {}},
        DebugKeyCase{"F10WithoutDebug", vk::kF10, false, true, false, false, "s0", {}, false, {}},
        DebugKeyCase{"F1PassesOn", vk::kF1, true, true, false, false, "s0", {}, true, {}},
        DebugKeyCase{"F4PassesOn", vk::kF1 + 3, true, true, false, false, "s0", {}, true, {}},
        DebugKeyCase{"F9PassesOn", vk::kF1 + 8, true, true, false, false, "s0", {}, true, {}},
        DebugKeyCase{"EscapePassesOn", vk::kEscape, true, true, false, false, "s0", {}, true, {}}),
    [](const testing::TestParamInfo<DebugKeyCase>& param) { return std::string(param.param.name); });

// Debug mode is off here, so closing the dialog does not depend on it. The list holds no key
// events, which shows that Escape was consumed; the table has the case with the dialog closed.
TEST(InputState, EscapeClosesAnOpenCheatDialogOnly) {
  FakeInputHost host;
  host.cheatDialogOpen = true;
  InputState input(host, host);
  input.OnKeyDown(vk::kEscape, 1, 0);
  EXPECT_EQ(host.calls, (Calls{"closecheat"}));
  EXPECT_FALSE(input.IsKeyHeld(vk::kEscape));
}

TEST(InputState, FastConversationSwitchesTheOverlayOnButNotOff) {
  FakeInputHost host;
  InputState input(host, host);
  input.debugMode = true;
  input.OnKeyDown('F', 1, 0);
  EXPECT_TRUE(input.fastConversation);
  EXPECT_TRUE(input.diagnosticsShown);
  // The debug keys ignore the repeat flag, so an auto-repeat toggles just like a fresh press.
  input.OnKeyDown('F', 1, kRepeatFlags);
  EXPECT_FALSE(input.fastConversation);
  EXPECT_TRUE(input.diagnosticsShown);
}

TEST(InputState, ClearResetsTheSwitchesButNotTheHeldKeys) {
  FakeInputHost host;
  InputState input(host, host);
  input.OnKeyDown(vk::kControl, 1, 0);
  input.OnKeyDown('Q', 1, 0);
  input.debugMode = input.diagnosticsShown = input.leftButtonHeld = input.rightButtonHeld = true;
  input.screenshotRequested = input.cheatDialogRequested = input.fastConversation = true;
  // ctrlHeld is not set here because the Ctrl key-down above already did so.
  input.overlayMovieList = input.overlaySoundList = input.watchDialogShown = input.shiftHeld = true;
  input.Clear();
  for (bool value : {input.debugMode, input.diagnosticsShown, input.leftButtonHeld, input.rightButtonHeld,
                     input.screenshotRequested, input.cheatDialogRequested, input.fastConversation,
                     input.overlayMovieList, input.overlaySoundList, input.watchDialogShown, input.shiftHeld,
                     input.ctrlHeld})
    EXPECT_FALSE(value);
  EXPECT_TRUE(input.IsKeyHeld('Q'));
  // The Ctrl flag and the held-key record now disagree on purpose: the flag is cleared, while the
  // record stays so that the release can still be forwarded.
  EXPECT_TRUE(input.IsKeyHeld(vk::kControl));
}

TEST(InputState, CharactersCarryFlagsAndA16BitRepeatCount) {
  FakeInputHost host;
  InputState input(host, host);
  // The repeat count 0x10002 is cut to 2 and the flags 0x2000 move up 16 bits, giving 0x20000002.
  // Without the cut, the extra bit would spill into the flags as 0x20010002.
  input.ForwardCharToUI(0xE9, 0x10002, 0x2000);
  EXPECT_EQ(host.calls, (Calls{"char 0xE9 0x20000002"}));
}

}  // namespace
