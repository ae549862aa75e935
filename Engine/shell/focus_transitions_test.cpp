/*
 * Drives FocusReceived and FocusLost through tables of events on a bare GAMEFLOW record, without a
 * window or an application. RunSequence applies the rows to one record in order, so the values a
 * row expects depend on the rows before it. The frame that ends the regaining is imitated by
 * RegainInFrame.
 */
#include "shell/focus_transitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One step of a focus sequence and what the record holds afterwards.
struct Step {
  enum Event { Received, Lost, FrameRegains } event;
  int32_t focus, state, returnState;
  FocusLoss loss = FocusLoss::None;  // for Lost: what the window must do
  bool applied = true;               // for Received
};

// The first frame after the focus came back, as the frame step runs it.
void RegainInFrame(GAMEFLOW& flow) {
  // Makes the same two assignments as RegainFocus in the game flow. RunSequence does not compare
  // lastState.
  flow.lastState = flow.MinGameState;
  flow.MinGameState = flow.returnState;
}

void RunSequence(int32_t startState, const std::vector<Step>& steps) {
  // The record's defaults count too: a first Lost row expects returnState 0, which no step has
  // set.
  GAMEFLOW flow;
  flow.MinGameState = startState;
  int index = 0;
  for (const Step& step : steps) {
    // A failure names its row, counted from 0.
    SCOPED_TRACE("step " + std::to_string(index++));
    switch (step.event) {
      case Step::Received: EXPECT_EQ(FocusReceived(flow), step.applied); break;
      case Step::Lost: EXPECT_EQ(FocusLost(flow), step.loss); break;
      case Step::FrameRegains: RegainInFrame(flow); break;
    }
    EXPECT_EQ(flow.focus, step.focus);
    EXPECT_EQ(flow.MinGameState, step.state);
    EXPECT_EQ(flow.returnState, step.returnState);
  }
}

constexpr int32_t kNone = GAMEFLOW::STATE_NONE, kBoot = GAMEFLOW::BOOT_GAME, kMain = GAMEFLOW::MAIN,
                  kCheat = GAMEFLOW::CHEAT_DIALOG, kRegain = GAMEFLOW::REGAIN_FOCUS;
constexpr int32_t kGot = GAMEFLOW::FOCUS_RECEIVED, kGone = GAMEFLOW::FOCUS_LOST;

TEST(FocusTransitions, RoundTripDuringBootStaysInBoot) {
  // While booting, FocusReceived stores the return state but leaves the state at BOOT_GAME, so no
  // regaining frame is needed between the rows.
  RunSequence(kBoot, {
                         {Step::Received, kGot, kBoot, kBoot},
                         {Step::Lost, kGone, kBoot, kBoot, FocusLoss::Recorded},
                         {Step::Lost, kGone, kBoot, kBoot, FocusLoss::None},
                         {Step::Received, kGot, kBoot, kBoot},
                     });
}

TEST(FocusTransitions, RunningGameFreezesAndReturnsThroughRegain) {
  // FocusLost leaves returnState alone, hence the 0 in the first row; FocusReceived then stores
  // MAIN there.
  RunSequence(kMain, {
                         {Step::Lost, kGone, kMain, 0, FocusLoss::Freeze},
                         {Step::Received, kGot, kRegain, kMain},
                         // A second "received" (restore after activation) changes nothing.
                         {Step::Received, kGot, kRegain, kMain, FocusLoss::None, false},
                         {Step::FrameRegains, kGot, kMain, kMain},
                     });
  RunSequence(kCheat, {
                          {Step::Lost, kGone, kCheat, 0, FocusLoss::Freeze},
                          {Step::Received, kGot, kRegain, kCheat},
                          {Step::FrameRegains, kGot, kCheat, kCheat},
                      });
}

// In the third row FocusLost copies returnState into the state and answers Recorded, so two losses
// give one Freeze.
TEST(FocusTransitions, LosingFocusAgainBeforeTheRegainFrameFreezesNothingTwice) {
  // Minimised while regaining: back to the state it left, nothing paused again.
  RunSequence(kMain, {
                         {Step::Lost, kGone, kMain, 0, FocusLoss::Freeze},
                         {Step::Received, kGot, kRegain, kMain},
                         {Step::Lost, kGone, kMain, kMain, FocusLoss::Recorded},
                         {Step::Received, kGot, kRegain, kMain},
                         {Step::FrameRegains, kGot, kMain, kMain},
                     });
}

TEST(FocusTransitions, BeforeTheWindowOnlyTheFocusIsRecorded) {
  RunSequence(kNone, {{Step::Lost, kGone, kNone, 0, FocusLoss::Recorded}});
}

}  // namespace
