// Animated overlays in a running scene, drawn on the recording device: the
// frame drawn at each step over plays, the end of the plays (done or paused
// on the last frame), Pause and Play moving the end, the frame range, the
// base source, and the errors.
#include "scene/objects/anim_ovl_ar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing_scene_fixture.h"

namespace {

using platform::IntRect;
using platform::gfx::recording::SpriteDrawn;

// Four frames of 10 x 10 side by side, a play of one second at 4 fps.
constexpr const char* kStrip = R"(
  strip = { Rect:New(0, 0, 10, 10), Rect:New(10, 0, 20, 10), Rect:New(20, 0, 30, 10), Rect:New(30, 0, 40, 10) }
  calls = {}
  function note(what) calls[#calls + 1] = what end
)";

class AnimOverlayTest : public DrawingSceneFixture {
 protected:
  AnimOverlayTest() { Pack({Picture("STRIP", 40, 10), Picture("SMALL", 8, 8)}); }

  // Makes `anim` = AR:AnimOverlay{ ovl = "strip", sources = strip, onScreen =
  // (0, 0, 10, 10), fps = 4, <fields> } in place of the one before, which
  // stops, and steps to the middle of its first frame (its first step is short).
  void StartAnim(const std::string& fields) {
    if (!stack->FindStream("MainStream")) StartScene(kStrip);
    ASSERT_EQ(Run("MainStream", "if anim then anim.active = false end calls = {} "
                                "anim = AR:AnimOverlay{ ovl = 'strip', sources = strip, "
                                "onScreen = Rect:New(0, 0, 10, 10), fps = 4, "
                                "OnDone = function() note('done') end, OnPause = function() note('pause') end, " +
                                    fields + " }"),
              "");
    Frame(0.25);   // 0.016
    Frame(0.109);  // 0.125
  }

  // The frame drawn now (by its source's left edge), 0 when nothing is drawn.
  int Drawn() {
    const std::vector<SpriteDrawn> draws = DrawCalls<SpriteDrawn>();
    if (draws.size() != 1) return 0;
    return draws[0].source.left / 10 + 1;
  }
  // The frames drawn after each of `steps` quarter-second steps, as digits.
  std::string Play(int steps) {
    std::string drawn = std::to_string(Drawn());
    for (int i = 0; i < steps; ++i) {
      Frame(0.25);
      drawn += std::to_string(Drawn());
    }
    return drawn;
  }
  std::string Calls() { return Eval("MainStream", "table.concat(calls, ' ')"); }
};

TEST_F(AnimOverlayTest, PlaysItsFramesThenEndsAfterItsPlays) {
  struct Case {
    const char* fields;
    const char* drawn;  // a frame each quarter second from the middle of frame 1
    const char* calls;
    const char* paused;
  };
  const Case cases[] = {
      {"loop = 3", "1234123412340000", "done", "false"},
      {"", "1234000", "done", "false"},
      {"loop = 3, pauseOnLastFrame = true", "1234123412344444", "pause", "true"},
      {"loop = true", "1234123412341234", "", "false"},
      {"loop = 0", "1234123412341234", "", "false"},
      {"loop = -2", "1234000", "done", "false"},
      {"firstFrame = 2, lastFrame = 3, loop = 2", "232300", "done", "false"},
      {"fps = 0", "1111111", "", "false"},
      {"visible = false", "0000000", "done", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    StartAnim(c.fields);
    const std::string drawn = c.drawn;
    EXPECT_EQ(Play(static_cast<int>(drawn.size()) - 1), drawn);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(Eval("MainStream", "anim.paused"), c.paused);
  }
}

TEST_F(AnimOverlayTest, DrawsItsFrameAtOnScreenThroughItsTransformAndColour) {
  StartAnim("onScreen = Rect:New(50, 60, 60, 70), modColor = Color:New(0x80, 0x10, 0x20, 0x30), "
            "transform = Matrix:Translation(5, 6, 0)");
  const std::vector<SpriteDrawn> draws = DrawCalls<SpriteDrawn>();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].source, (IntRect{0, 0, 10, 10}));
  EXPECT_EQ(draws[0].position.x, 50.0f);
  EXPECT_EQ(draws[0].position.y, 60.0f);
  EXPECT_EQ(draws[0].color, 0x80102030u);
  EXPECT_TRUE(platform::MatrixBytesEqual(draws[0].transform, platform::MatrixTranslation(5, 6, 0)));
}

TEST_F(AnimOverlayTest, PauseAndPlayMoveTheEndByTheTimeSpentPaused) {
  StartAnim("");
  EXPECT_EQ(Play(2), "123");
  EXPECT_EQ(Run("MainStream", "anim:Pause()"), "");
  EXPECT_EQ(Calls(), "pause");
  Frame(2.0);
  EXPECT_EQ(Drawn(), 3) << "the last frame stays shown while paused";
  EXPECT_EQ(Eval("MainStream", "anim.endTime"), "0");
  EXPECT_EQ(Run("MainStream", "anim:Play()"), "");
  // The remaining 3/8 of the play: frame 3 for an eighth, frame 4, then the end.
  EXPECT_EQ(Play(3), "3400");
  EXPECT_EQ(Calls(), "pause done");
}

TEST_F(AnimOverlayTest, SettingTheFrameContinuesThePlayFromThere) {
  StartAnim("");
  EXPECT_EQ(Run("MainStream", "anim.frame = 3"), "");
  EXPECT_EQ(Drawn(), 3);
  EXPECT_EQ(Play(2), "340");
  EXPECT_EQ(Calls(), "done");
}

TEST_F(AnimOverlayTest, ResetPlaysOnceMoreAfterThePlaysWereUsed) {
  StartAnim("loop = 2");
  EXPECT_EQ(Play(8), "123412340");
  EXPECT_EQ(Run("MainStream", "anim:Reset()"), "");
  Frame(0.125);
  EXPECT_EQ(Play(4), "12340");
  EXPECT_EQ(Calls(), "done done");
}

TEST_F(AnimOverlayTest, TheFrameRangeIsKeptWithinTheSources) {
  struct Case {
    const char* fields;
    const char* range;  // firstFrame lastFrame frames
  };
  const Case cases[] = {
      {"firstFrame = 0", "1 4 4"},
      {"lastFrame = 20", "1 4 4"},
      {"firstFrame = 3, lastFrame = 2", "3 3 1"},
      {"lastFrame = 0", "1 1 1"},
      {"firstFrame = 9", "4 4 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    StartAnim(c.fields);
    EXPECT_EQ(Eval("MainStream", "anim.firstFrame .. ' ' .. anim.lastFrame .. ' ' .. anim.frames"), c.range);
  }
}

TEST_F(AnimOverlayTest, ABaseSourceMakesTheSourcesOffsets) {
  StartScene(R"(
    anim = AR:AnimOverlay{ ovl = 'strip', onScreen = Rect:New(0, 0, 10, 10), fps = 4, source = Rect:New(0, 0, 10, 10),
                           sources = { Rect:New(0, 0, 0, 0), Rect:New(20, 0, 20, 0) } })");
  EXPECT_EQ(DrawCalls<SpriteDrawn>().at(0).source, (IntRect{0, 0, 10, 10}));
  EXPECT_EQ(Run("MainStream", "anim.frame = 2"), "");
  EXPECT_EQ(DrawCalls<SpriteDrawn>().at(0).source, (IntRect{20, 0, 30, 10}));
  // A new base while frame 2 shows: frame k draws it + sources[k] - sources[2].
  EXPECT_EQ(Run("MainStream", "anim.source = Rect:New(25, 0, 35, 10) anim.frame = 1"), "");
  EXPECT_EQ(DrawCalls<SpriteDrawn>().at(0).source, (IntRect{5, 0, 15, 10}));
  EXPECT_EQ(Eval("MainStream", "anim.source.left"), "5");
}

TEST_F(AnimOverlayTest, BadSourcesLeaveTheFramesAsTheyWere) {
  StartAnim("");
  for (const char* value : {"{ Rect:New(0, 0, 10, 10), 5 }", "{}", "7"}) {
    SCOPED_TRACE(value);
    EXPECT_NE(Run("MainStream", std::string("anim.sources = ") + value), "");
    EXPECT_EQ(Eval("MainStream", "#anim.sources"), "4");
  }
  EXPECT_EQ(Play(3), "1234");
}

TEST_F(AnimOverlayTest, CreationAndFieldErrors) {
  StartScene(kStrip);
  const std::string good = "ovl = 'strip', sources = strip, onScreen = Rect:New(0, 0, 10, 10)";
  struct Case {
    std::string code;
    const char* message;
  };
  const Case cases[] = {
      {"AR:AnimOverlay{ ovl = 'strip', sources = strip }", "AnimOverlays must have a onScreen field"},
      {"AR:AnimOverlay{ ovl = 'strip', sources = strip, onScreen = 5 }", "AnimOverlays must have a onScreen field"},
      {"AR:AnimOverlay{ ovl = 'strip', sources = strip, onScreen = Color:New(1, 2, 3, 4) }", "QV.Rect expected"},
      {"AR:AnimOverlay{ ovl = 'strip', onScreen = Rect:New(0, 0, 10, 10) }", "AnimOverlays must have a sources field"},
      {"AR:AnimOverlay{ sources = strip, onScreen = Rect:New(0, 0, 10, 10) }", "AnimOverlays must have a ovl field"},
      {"AR:AnimOverlay{ " + good + ", loop = 'twice' }", "loop must be either a boolean or a number"},
      {"AR:AnimOverlay{ ovl = 'strip', sources = 3, onScreen = Rect:New(0, 0, 10, 10) }",
       "Field sources must be a table"},
      {"AR:AnimOverlay{ ovl = 'strip', sources = {}, onScreen = Rect:New(0, 0, 10, 10) }",
       "Field sources must be a table with Rects in it"},
      {"AR:AnimOverlay{ " + good + " }.visible = 1", "boolean expected"},
      {"AR:AnimOverlay{ " + good + " }.pauseOnLastFrame = 'no'", "boolean expected"},
      {"AR:AnimOverlay{ " + good + " }.Pause(AR:Timer{ duration = 1 })", "QV.AnimOvlAR expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = Run("MainStream", c.code);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(AnimOverlayTest, DrawingASourceOfAnotherSizeIsFatal) {
  StartScene(R"(anim = AR:AnimOverlay{ ovl = 'strip', sources = { Rect:New(0, 0, 5, 5) },
                                       onScreen = Rect:New(0, 0, 10, 10) })");
  EXPECT_FATAL(DrawCalls<SpriteDrawn>(), "Surface::Render", "");
}

}  // namespace
