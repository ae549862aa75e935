// Movies in a running scene: frames at 15 a second of scene time, plays and
// their end, pausing on the last frame, the range, showing while invisible,
// one object per movie, and the creation errors.
#include "scene/objects/movie_ar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing_scene_fixture.h"
#include "render/bink_movie.h"
#include "sound/sound_player.h"

namespace {

using platform::gfx::recording::SpriteDrawn;

// Each test starts a scene from script text, steps it with Frame, then asks the script through
// Field or the C++ object through Movie. Both movies show 32 x 16 pixels; scripts name them in
// lower case.
class MovieTest : public DrawingSceneFixture {
 protected:
  MovieTest() {
    movie_testing::MovieSpec thirty;
    thirty.frames = 30;
    MakeMovie("THIRTY", thirty);
    MakeMovie("TEN", movie_testing::MovieSpec{});  // 32 x 16 at 10 fps
  }

  // The scene with `code`, then the short first step of its objects.
  void Start(const std::string& code) {
    // The prelude takes one script line of its own, which counts in reported line numbers. Hooks
    // under test call note, so calls lists what ran, in order.
    StartScene("calls = {} function note(what) calls[#calls + 1] = what end\n" + code);
    // The tests' sums count this step as 0.016 seconds, not 0.25: a following Frame(0.984)
    // completes one second.
    Frame(0.25);
  }
  MovieAR& Movie(const std::string& global) {
    lua_State* L = State();
    lua_getglobal(L, global.c_str());
    auto* object = dynamic_cast<MovieAR*>(AR::FromHandle(L, -1));
    lua_pop(L, 1);
    // A wrong global fails the test with its name instead of handing back a null reference.
    if (!object) throw std::runtime_error(global + " is no movie object");
    return *object;
  }
  std::string Field(const std::string& expression) { return Eval("MainStream", expression); }
};

// Left open after the comma: a test appends more fields and the brace, or the brace alone, since
// Lua allows a trailing comma.
constexpr const char* kTen = "AR:Movie{ movie = 'ten', onScreen = Rect:New(0, 0, 32, 16), ";

TEST_F(MovieTest, ShowsFifteenFramesASecondOfSceneTimeUntilItsPlaysEnd) {
  struct Case {
    std::string code;
    double seconds;  // of scene time, the first step's included, until done
  };
  // Length is frames times plays over 15: 30 / 15 = 2 seconds, 3 x 10 / 15 = 2, and frames 5 to 9
  // played twice are 10 / 15. At its own 10 fps, TEN would need a full second for one play.
  const Case cases[] = {
      {"m = AR:Movie{ movie = 'thirty', onScreen = Rect:New(0, 0, 32, 16) }", 2.0},
      {std::string("m = ") + kTen + "loop = 3 }", 2.0},
      {std::string("m = ") + kTen + "loop = false }", 10 / 15.0},
      {std::string("m = ") + kTen + "loop = -2 }", 10 / 15.0},  // as an animated overlay: one play
      {std::string("m = ") + kTen + "loop = 2, firstFrame = 5, lastFrame = 9 }", 10 / 15.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Most cases share one movie, and a movie may belong to one object only, so the scene before
    // must go first.
    stack->Clear(false);
    Start(c.code + " m.OnDone = function() note('done') end");
    // Just before the end, then just after.
    Frame(c.seconds - 0.016 - 0.01);
    // For a length of 2 seconds, 0.016 + 1.974 = 1.99 have passed here; the next step makes it
    // 2.01.
    EXPECT_EQ(Field("table.concat(calls)"), "");
    Frame(0.02);
    EXPECT_EQ(Field("table.concat(calls)"), "done");
  }
}

TEST_F(MovieTest, TheMovieShowsTheClocksFrameAndIsDrawnAtOnScreen) {
  Start("m = AR:Movie{ movie = 'thirty', onScreen = Rect:New(100, 50, 132, 66), modColor = Color:New(255, 1, 2, 3) }");
  Frame(0.984);  // one second: frame 15
  EXPECT_EQ(Field("m.frame"), "15");
  // The clock's frame was asked above through the script; these two ask the movie, which must have
  // followed it.
  EXPECT_EQ(Movie("m").Movie()->GetCurrentFrame(), 15);
  EXPECT_EQ(movie_testing::ShownFrame(*Movie("m").Movie()), 15);
  const std::vector<SpriteDrawn> draws = DrawCalls<SpriteDrawn>();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].position.x, 100.0f);
  EXPECT_EQ(draws[0].position.y, 50.0f);
  // The script's colour has alpha first: 255, 1, 2, 3 becomes FF 01 02 03.
  EXPECT_EQ(draws[0].color, 0xFF010203u);
  EXPECT_EQ(Field("m.firstFrame .. ' ' .. m.lastFrame .. ' ' .. m.frames"), "0 29 30");
}

TEST_F(MovieTest, AnEndlessMovieNeverEnds) {
  Start(std::string("m = ") + kTen + "loop = true, OnDone = function() note('done') end }");
  // One play lasts 10 / 15 of a second, so ten seconds hold fifteen of them.
  for (int i = 0; i < 10; ++i) Frame(1.0);
  EXPECT_EQ(Field("table.concat(calls)"), "");
  EXPECT_EQ(Field("m.done"), "false");
}

TEST_F(MovieTest, PauseOnLastFrameCallsOnPauseOnceAndResetPlaysAgain) {
  Start(std::string("m = ") + kTen +
        "pauseOnLastFrame = true, OnPause = function() note('pause') end, OnDone = function() note('done') end }");
  // The single play ends after 10 / 15 of a second, well within this step.
  Frame(1.0);
  EXPECT_EQ(Field("table.concat(calls, ' ')"), "pause");
  EXPECT_EQ(Field("m.paused"), "true");
  EXPECT_EQ(Movie("m").Movie()->GetCurrentFrame(), 9);
  // The clock is still at its end here; a second "pause" would mean the hook runs on every step.
  Frame(1.0);
  EXPECT_EQ(Field("table.concat(calls, ' ')"), "pause");
  EXPECT_EQ(Run("MainStream", "m:Reset()"), "");
  // Reset takes effect at once, with no Frame in between, on the script's view and on the movie
  // alike.
  EXPECT_EQ(Field("tostring(m.paused) .. ' ' .. m.frame"), "false 0");
  EXPECT_EQ(Movie("m").Movie()->GetCurrentFrame(), 0);
  Frame(0.25);
  // This step alone outlasts the play, so the hook is due a second time.
  Frame(1.0);
  EXPECT_EQ(Field("table.concat(calls, ' ')"), "pause pause");
}

TEST_F(MovieTest, TheRangeIsKeptWithinTheMovie) {
  struct Case {
    const char* fields;
    const char* range;
  };
  // The first case has no lastFrame, so 9 comes from the movie. In the second the end is raised to
  // the start, leaving a single frame. -7 is clamped to 0, as only -1 counts as absent.
  const Case cases[] = {
      {"firstFrame = 50 }", "9 9"},
      {"firstFrame = 5, lastFrame = 2 }", "5 5"},
      {"firstFrame = -7, lastFrame = 99 }", "0 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    stack->Clear(false);
    Start(std::string("m = ") + kTen + c.fields);
    EXPECT_EQ(Field("m.firstFrame .. ' ' .. m.lastFrame"), c.range);
  }
}

TEST_F(MovieTest, AFrameSetWhileInvisibleIsShownWhenVisibleAgain) {
  Start(std::string("m = ") + kTen + "visible = false }");
  EXPECT_EQ(Run("MainStream", "m.frame = 6"), "");
  // The clock is at 6 already, but an invisible object does not seek its movie.
  EXPECT_EQ(Movie("m").Movie()->GetCurrentFrame(), 0);
  EXPECT_TRUE(DrawCalls<SpriteDrawn>().empty());
  EXPECT_EQ(Run("MainStream", "m.visible = true"), "");
  // Writing visible has to seek by itself: no Frame ran since the clock was set.
  EXPECT_EQ(Movie("m").Movie()->GetCurrentFrame(), 6);
  EXPECT_EQ(DrawCalls<SpriteDrawn>().size(), 1u);
  EXPECT_EQ(Run("MainStream", "m.frame = 3"), "");
  EXPECT_EQ(Movie("m").Movie()->GetCurrentFrame(), 3);
}

TEST_F(MovieTest, AWrittenVolumeReadsBack) {
  Start(std::string("m = ") + kTen + "}");
  EXPECT_DOUBLE_EQ(Movie("m").Volume(), MovieAR::kDefaultVolume);
  EXPECT_EQ(Run("MainStream", "m.volume = 0.5"), "");
  // This reads the script table's copy, while Volume() below reads the object's, so both places
  // are covered.
  EXPECT_EQ(Field("m.volume"), "0.5");
  EXPECT_DOUBLE_EQ(Movie("m").Volume(), 0.5);
}

// A sound manager whose only answer that matters is the effects group's volume.
class EffectsVolume final : public SoundPlayer {
 public:
  explicit EffectsVolume(float effects) : effects_(effects) {}
  bool LoadAndPlay(const std::string&, int, int, int32_t, int32_t, bool*) override { return false; }
  double GetSoundDuration(const std::string&) override { return 0; }
  bool IsChannelOwner(int, const bool*) const override { return false; }
  void ClearChannelOwner(int) override {}
  void StopChannel(int) override {}
  void PauseChannel(int) override {}
  void ResumeChannel(int) override {}
  // The other groups answer 0.9 so that asking for the wrong one shows: the first case would give
  // 25067 instead of 27852.
  float GroupVolume(int group) const override { return group == kEffectsGroup ? effects_ : 0.9f; }

 private:
  float effects_;
};

TEST_F(MovieTest, TheMoviePlaysAtItsVolumeTimesTheEffectsVolume) {
  struct Case {
    float effects;
    const char* volume;  // written by the script; none: the default
    int32_t movieVolume;  // of 32768
  };
  // 0.85 x 32768 = 27852.8, cut to 27852; half of it gives 13926. In the last case the script's 3
  // counts as 1 before the group's 0.5 applies, hence 16384; limiting only the product would give
  // 32768.
  const Case cases[] = {
      {1.0f, nullptr, 27852}, {0.5f, nullptr, 13926}, {0.5f, "0.5", 8192}, {0.0f, "1", 0}, {0.5f, "3", 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.effects) + " " + (c.volume ? c.volume : "default"));
    EffectsVolume sound(c.effects);
    // Set before Start, because the object samples the group volume while loading.
    soundPlayer = &sound;
    stack->Clear(false);
    Start(std::string("m = ") + kTen + "}");
    if (c.volume) {
      EXPECT_EQ(Run("MainStream", std::string("m.volume = ") + c.volume), "");
    }
    EXPECT_EQ(Movie("m").Movie()->GetVolume(), c.movieVolume);
    // sound ends with this iteration, so the scene that may ask it is cleared and the pointer
    // dropped first.
    stack->Clear(false);
    soundPlayer = nullptr;
  }
}

TEST_F(MovieTest, TwoObjectsOnOneMovieStopTheProgramAtTheSecondsFirstRun) {
  Start(std::string("a = ") + kTen + "}");
  // Creation succeeds, as the sizes match; the use count is looked at only when an object first
  // runs. a had its first run inside Start, when it was alone.
  EXPECT_EQ(Run("MainStream", std::string("b = ") + kTen + "}"), "");
  EXPECT_FATAL(Frame(0.25), "MovieAR::EngRunOnce",
               "Movie ten is referred to by 2 AR's, but movies can only be referred to by one AR");
}

TEST_F(MovieTest, ASecondObjectRefusedForItsRectanglesLeavesTheShownMovieAsItWas) {
  Start("m = AR:Movie{ movie = 'thirty', onScreen = Rect:New(100, 50, 132, 66) }");
  Frame(0.984);  // one second: frame 15
  // The first has 32x16 against 30x16, the second 10x9 against 10x10. The second also writes the
  // name in capitals, which must still find the shown movie.
  const char* refused[] = {
      "AR:Movie{ movie = 'thirty', onScreen = Rect:New(0, 0, 30, 16) }",
      "AR:Movie{ movie = 'THIRTY', onScreen = Rect:New(0, 0, 10, 10), source = Rect:New(5, 5, 15, 14) }",
  };
  for (const char* code : refused) {
    SCOPED_TRACE(code);
    EXPECT_NE(Run("MainStream", code).find("pixels of its frame, but its onScreen is"), std::string::npos);
    const BinkMovie& shown = *Movie("m").Movie();
    EXPECT_EQ(shown.GetOnScreenRect(), (platform::IntRect{100, 50, 132, 66}));
    EXPECT_EQ(shown.GetSourceRect(), (platform::IntRect{0, 0, 32, 16}));
    EXPECT_EQ(shown.GetCurrentFrame(), 15) << "not restarted";
    // A refused object must not keep its use, or m would share its movie.
    EXPECT_EQ(movies.GetUseCount(&shown), 1u);
  }
  // It draws where it did, and plays on.
  const std::vector<SpriteDrawn> draws = DrawCalls<SpriteDrawn>();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].position.x, 100.0f);
  Frame(0.2);
  // 0.2 seconds at 15 a second add three frames to 15.
  EXPECT_EQ(Field("m.frame"), "18");
  EXPECT_EQ(DrawCalls<SpriteDrawn>().size(), 1u);
}

TEST_F(MovieTest, CreationAndFieldErrors) {
  Start(std::string("m = ") + kTen + "}");
  struct Case {
    std::string code;
    const char* message;
  };
  // The creation cases name 'thirty' because m holds 'ten'. The last three write to m itself.
  const Case cases[] = {
      {"AR:Movie{ onScreen = Rect:New(0, 0, 32, 16) }", "MovieAR must be created with a movie parameter"},
      {"AR:Movie{ movie = 'thirty' }", "MovieAR must be created with an 'onScreen' parameter"},
      {"AR:Movie{ movie = 'thirty', onScreen = Rect:New(0, 0, 30, 16) }",
       "Movie thirty shows 32x16 pixels of its frame, but its onScreen is 30x16"},
      {"AR:Movie{ movie = 'thirty', onScreen = Rect:New(0, 0, 10, 10), source = Rect:New(5, 5, 15, 14) }",
       "shows 10x9 pixels"},
      {"AR:Movie{ movie = 'thirty', onScreen = Rect:New(0, 0, 32, 16), loop = 'x' }",
       "loop must be either a boolean or a number"},
      {"m.onScreen = Rect:New(0, 0, 5, 5)", "but its onScreen is 5x5"},
      {"m.source = Rect:New(0, 0, 5, 5)", "shows 5x5 pixels"},
      {"m.visible = 'yes'", "boolean expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = Run("MainStream", c.code);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // No refused object keeps a use of its movie, and m kept its rectangles.
  EXPECT_EQ(Run("MainStream", "other = AR:Movie{ movie = 'thirty', onScreen = Rect:New(0, 0, 32, 16) }"), "");
  // The first run of other would be fatal if a refused object still held a use of 'thirty'.
  Frame(0.25);
  EXPECT_EQ(movies.GetUseCount(Movie("other").Movie()), 1u);
  // The 5x5 source was put into the movie for a moment before it was refused, so 32 here shows
  // that the old one came back.
  EXPECT_EQ(Field("m.source.right .. ' ' .. m.onScreen.right"), "32 32");
}

// The fatal report of a movie that cannot be loaded ends with who asked for
// it: the scene and its script's line, or the xsheet that names the movie.
TEST_F(MovieTest, AMovieThatCannotBeLoadedNamesTheSceneAndLineThatAskedForIt) {
  EXPECT_FATAL(Start("calls = nil\nAR:Movie{ movie = 'ghost', onScreen = Rect:New(0, 0, 32, 16) }"), "Lua call",
               "Could not load movie GHOST");
  // front() needs an entry. The first report is the one read below: it bears the processor's name,
  // whereas EXPECT_FATAL matched "Lua call".
  ASSERT_FALSE(trap.Raised().empty());
  const FatalErrorRaised& fatal = trap.Raised().front();
  EXPECT_EQ(fatal.module, "Movie Processor");
  const std::string message = fatal.message;
  // rfind from position 0 can match only at the start, so this tests the beginning of the message.
  EXPECT_EQ(message.rfind("Could not load movie GHOST:\r\nMissing file GHOST.", 0), 0u) << message;
  const size_t askedBy = message.find("\r\nAsked for by scene s1 at ");
  ASSERT_NE(askedBy, std::string::npos) << message;
  EXPECT_TRUE(message.ends_with("/s1.lua:4")) << message << " (line 1 is the Summary, 2 the fixture's)";
}

}  // namespace
