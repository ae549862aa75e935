// The Summary with its background movie: loading and fields, panorama turns
// by hover, click, right button and arrow keys on the engine clock, wrap,
// the u-turn, the node cursors, the one-user rule for movies, drawing, and
// the shared facade picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "movie_fixture.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/window/virtual_keys.h"
#include "render/movie_processor.h"
#include "scene/summary_ar.h"
#include "scene/values/built_in_cursors.h"
#include "scene_fixture.h"

namespace {

using platform::IntPoint;
using platform::IntRect;
using platform::gfx::recording::RecordingDevice;
using platform::gfx::recording::SpriteDrawn;
namespace vk = platform::vk;

constexpr IntRect kLeft{0, 100, 40, 500}, kRight{760, 100, 800, 500}, kUturn{300, 560, 500, 600};
constexpr IntPoint kInLeft{20, 300}, kInRight{780, 300}, kInUturn{400, 580}, kElsewhere{400, 300};
// Exact in binary, so that frame times add up without rounding.
constexpr double kStep = 1.0 / 64;

class SummaryTest : public SceneFixture {
 protected:
  SummaryTest() {
    renderer.Init(
        [&](std::string*) {
          auto made = std::make_unique<RecordingDevice>(platform::gfx::Size{800, 600});
          device = made.get();
          return made;
        },
        true, surfaces);
    surfaceContext = renderer.Surfaces();
    settings.hdVideoPath = (temp / "Video").string() + "/";
    std::filesystem::create_directories(settings.hdVideoPath);
    summaries.left = kLeft;
    summaries.right = kRight;
    summaries.uturn = kUturn;
    Scene::ContextHost host = MakeHost();
    host.movieProcessor = [this] { return &movies; };
    host.captureViewport = [this]() -> std::optional<CapturedImage> {
      ++captures;
      if (!captureWorks) return std::nullopt;
      // Each capture has a colour of its own.
      CapturedImage image{kCaptureWidth, kCaptureHeight, {}};
      for (int32_t i = 0; i < kCaptureWidth * kCaptureHeight; ++i)
        image.pixels.insert(image.pixels.end(), {uint8_t(captures), 0x40, 0x20, 0xFF});
      return image;
    };
    stack.reset();
    stack = std::make_unique<Stack>(std::make_unique<Scene::ScriptedContextFactory>(host), &loadSave);
  }
  ~SummaryTest() override { stack.reset(); }

  // A movie of `frames` frames (views) named `name`.
  void MakeMovie(const std::string& name, int32_t frames) {
    movie_testing::MovieSpec spec;
    spec.frames = frames;
    movie_testing::WriteNumberedMovie(settings, name, spec, temp / "written.mov");
  }

  // The scene "pano" with a Summary of `keys` (Lua table entries after env)
  // begun on the main stream at `frame`, then one frame so that time runs.
  SummaryAR& Start(const std::string& keys, int32_t frame = 0, const std::string& stream = Stack::kMainStream) {
    if (stream == Stack::kMainStream) {
      stack->Clear(false);  // the main stream cannot end on its own
    } else if (stack->FindStream(stream)) {
      stack->EndStream(stream);
      Frame(kStep);
    }
    const std::string scene = "scene_" + std::to_string(++scenes);
    WriteScene(scene, "summary = AR:Summary{ env = 'gallery', " + keys + " }");
    EXPECT_TRUE(stack->BeginStream(stream, "", scene, frame));
    Frame(kStep);
    return Summary(stream);
  }
  SummaryAR& Summary(const std::string& stream = Stack::kMainStream) {
    SummaryAR* summary = Current(stream).GetSummary();
    if (!summary) throw std::runtime_error("no Summary");
    return *summary;
  }

  // Steps frames for `seconds`, `eachFrame` before each; answers the time
  // (from now) of each view change and the view it changed to.
  struct Change {
    double at;
    int32_t view;
  };
  std::vector<Change> Watch(double seconds, const std::function<void()>& eachFrame = {}) {
    std::vector<Change> changes;
    int32_t view = Summary().CurrentView();
    for (double t = kStep; t <= seconds; t += kStep) {
      if (eachFrame) eachFrame();
      Frame(kStep);
      if (Summary().CurrentView() != view) {
        view = Summary().CurrentView();
        changes.push_back({t, view});
      }
    }
    return changes;
  }
  static std::vector<int32_t> Views(const std::vector<Change>& changes) {
    std::vector<int32_t> views;
    for (const Change& change : changes) views.push_back(change.view);
    return views;
  }

  int32_t LoadedMovies() {
    std::vector<std::string> lines;
    return movies.GetStatusLines(lines);
  }

  // The view the movie's surface shows, from its pixels.
  int32_t Shown() { return movie_testing::ShownFrame(*Summary().Movie()); }

  static constexpr int32_t kCaptureWidth = 64, kCaptureHeight = 48;
  D3D9 renderer;
  D3D9::SurfaceCache surfaces;
  RecordingDevice* device = nullptr;
  Settings settings;
  CMovieProcessor movies{settings, renderer.Surfaces()};
  int32_t captures = 0;
  bool captureWorks = true;
  int32_t scenes = 0;
};

TEST_F(SummaryTest, TheBackgroundMovieGivesTheViewsAndTheFields) {
  MakeMovie("Pano", 8);
  MakeMovie("Still", 1);

  SummaryAR& pano = Start("bg = 'pano'", 3);
  ASSERT_NE(pano.Movie(), nullptr);
  EXPECT_TRUE(pano.HasViews());
  EXPECT_EQ(pano.CurrentView(), 3);  // the stream's frame
  EXPECT_EQ(Shown(), 3);
  EXPECT_TRUE(pano.Movie()->IsVisible());
  EXPECT_EQ(pano.Movie()->GetOnScreenRect(), (IntRect{0, 0, 32, 16}));  // where its source is
  EXPECT_EQ(stack->GetTitle(), "scene_1.3:MainStream");
  EXPECT_EQ(Eval("MainStream", "summary.frame"), "3");
  EXPECT_EQ(Eval("MainStream", "tostring(summary.onScreen.right)"), "32");

  Run("MainStream", "summary.onScreen = Rect:New(10, 20, 42, 36)");
  EXPECT_EQ(pano.Movie()->GetOnScreenRect(), (IntRect{10, 20, 42, 36}));
  // "frame" is the view: a script's value goes to the script table only.
  Run("MainStream", "summary.frame = 6");
  Frame(kStep);
  EXPECT_EQ(pano.CurrentView(), 3);
  EXPECT_EQ(Eval("MainStream", "AR:GetActualField(summary, 'frame')"), "6");
  EXPECT_NE(Run("MainStream", "summary.enableRotate = 1").find("boolean expected"), std::string::npos);
  EXPECT_EQ(Eval("MainStream", "tostring(summary.enableRotate)"), "true");

  // A view the movie does not have changes nothing.
  pano.SetView(8);
  pano.SetView(-1);
  EXPECT_EQ(pano.CurrentView(), 3);

  SummaryAR& still = Start("bg = 'STILL'");
  EXPECT_FALSE(still.HasViews());
  EXPECT_EQ(stack->GetTitle(), "scene_2:MainStream");
  EXPECT_EQ(movies.GetUseCount(still.Movie()), 1u);
  EXPECT_EQ(LoadedMovies(), 1) << "PANO went with its scene";

  SummaryAR& bare = Start("");
  EXPECT_EQ(bare.Movie(), nullptr);
  EXPECT_FALSE(bare.HasViews());
  EXPECT_EQ(Eval("MainStream", "tostring(summary.onScreen.right)"), "0");
  Run("MainStream", "summary.onScreen = Rect:New(1, 2, 3, 4)");  // no movie: nothing to move
  EXPECT_EQ(LoadedMovies(), 0);
}

TEST_F(SummaryTest, AMissingMovieIsFatal) {
  // The game ends at the processor's fatal error; here the trap's exception
  // unwinds through the scene body, which reports it.
  EXPECT_FATAL(Start("bg = 'ghost'"), "Lua call",
               "Movie Processor: Could not load movie GHOST:\r\nMissing file GHOST.");
  // The report ends with the scene and the line of its Summary.
  ASSERT_FALSE(trap.Raised().empty());
  const std::string& message = trap.Raised().front().message;
  EXPECT_NE(message.find("\r\nAsked for by scene scene_1 at "), std::string::npos) << message;
  EXPECT_TRUE(message.ends_with("/scene_1.lua:1")) << message;
}

TEST_F(SummaryTest, AMovieUsedByTwoSummariesIsFatalAtTheSecondsFirstStep) {
  MakeMovie("Pano", 8);
  Start("bg = 'pano'");
  EXPECT_FATAL(Start("bg = 'Pano'", 0, "SideStream"), "SummaryAR::EngRunOnce",
               "Movie PANO is referred to by 2 AR's, but movies can only be referred to by one AR");
}

TEST_F(SummaryTest, AHeldHoverTurnsEveryHalfSecondOrFifthWithTheRightButton) {
  MakeMovie("Pano", 8);
  struct Case {
    IntPoint at;
    bool rightButton;
    double interval;
    std::vector<int32_t> views;
  } cases[] = {
      {kInLeft, false, 0.5, {1, 2, 3, 4}},  // left: the next view
      {kInRight, false, 0.5, {7, 6, 5, 4}},  // right: the one before, round from 0
      {kInLeft, true, 0.2, {1, 2, 3, 4, 5, 6, 7, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    Start("bg = 'pano'");
    stack->OnMouseMove(c.at, true);
    if (c.rightButton) stack->OnRButtonDown(c.at, true);
    // The cursor reports the resting mouse every frame.
    const std::vector<Change> changes = Watch(2.2, [&] { stack->OnMouseMove(c.at, true); });
    EXPECT_EQ(Views(changes), c.views);
    double last = 0;
    for (const Change& change : changes) {
      // Due after the interval, shown at the start of the next frame.
      EXPECT_GE(change.at - last, c.interval) << change.view;
      EXPECT_LE(change.at - last, c.interval + 2 * kStep) << change.view;
      last = change.at;
    }
    EXPECT_EQ(Shown(), c.views.back());

    // Moving off the rectangle stops the turning.
    stack->OnMouseMove(kElsewhere, true);
    EXPECT_TRUE(Watch(1.0).empty());
    if (c.rightButton) stack->OnRButtonUp(kElsewhere, true);
  }
}

TEST_F(SummaryTest, AClickOnATurnRectangleTurnsAtOnce) {
  MakeMovie("Pano", 8);
  // Whatever the time of the click: frames of 50 ms give times that binary
  // fractions do not hold exactly.
  for (int frames = 0; frames < 12; ++frames) {
    SCOPED_TRACE(frames);
    Start("bg = 'pano'");
    for (int i = 0; i < frames; ++i) Frame(0.05);
    // As a frame runs: the time moves on, the mouse moves and clicks, then the scenes step.
    stack->AddTime(0.05);
    stack->OnMouseMove(kInRight, true);
    EXPECT_TRUE(stack->OnLeftClick(kInRight, true));
    stack->Update();
    // The next frame's mouse is off the rectangle: the turn stands.
    EXPECT_EQ(Views(Watch(kStep, [&] { stack->OnMouseMove(kElsewhere, true); })), (std::vector<int32_t>{7}));
  }
  // Held there, the next turn comes after the interval.
  stack->OnMouseMove(kInRight, true);
  EXPECT_TRUE(stack->OnLeftClick(kInRight, true));
  const std::vector<Change> changes = Watch(0.6, [&] { stack->OnMouseMove(kInRight, true); });
  ASSERT_EQ(Views(changes), (std::vector<int32_t>{6, 5}));
  EXPECT_LE(changes[0].at, 2 * kStep);  // the step after the click asks, the next frame shows
  EXPECT_GE(changes[1].at - changes[0].at, 0.5);

  // Without rotation the rectangles neither turn nor take clicks.
  SummaryAR& fixed = Start("bg = 'pano', enableRotate = false");
  stack->OnMouseMove(kInLeft, true);
  EXPECT_FALSE(stack->OnLeftClick(kInLeft, true));
  EXPECT_TRUE(Watch(1.0).empty());
  EXPECT_EQ(fixed.TurnDirection(), +1) << "the hover is kept for when rotation comes back";
  // The hover has waited long enough: it turns at once.
  Run("MainStream", "summary.enableRotate = true");
  EXPECT_EQ(Views(Watch(0.3)), (std::vector<int32_t>{1}));
}

TEST_F(SummaryTest, WithoutWrapTheEndsStopTheTurning) {
  MakeMovie("Pano", 8);
  struct Case {
    const char* keys;
    int32_t from;
    IntPoint at;
    std::vector<int32_t> views;
  } cases[] = {
      {"bg = 'pano', wrap = false", 7, kInLeft, {}},
      {"bg = 'pano', wrap = false", 0, kInRight, {}},
      {"bg = 'pano', wrap = false", 5, kInLeft, {6, 7}},   // and no further
      {"bg = 'pano', wrap = false", 2, kInRight, {1, 0}},  // and no further
      {"bg = 'pano'", 7, kInLeft, {0, 1}},
      {"bg = 'pano'", 0, kInRight, {7, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " from " + std::to_string(c.from));
    Start(c.keys, c.from);
    stack->OnMouseMove(c.at, true);
    EXPECT_EQ(Views(Watch(1.3, [&] { stack->OnMouseMove(c.at, true); })), c.views);
  }
}

TEST_F(SummaryTest, TheUturnTurnsHalfWayRound) {
  MakeMovie("Eight", 8);
  MakeMovie("Seven", 7);
  MakeMovie("Still", 1);
  struct Case {
    const char* keys;
    int32_t from;
    bool taken;
    int32_t to;
  } cases[] = {
      {"bg = 'eight'", 1, true, 5},
      {"bg = 'seven'", 6, true, 2},  // (6 + 3) mod 7
      {"bg = 'seven', enableRotate = false", 0, true, 3},
      {"bg = 'eight', enableUturn = false", 1, false, 1},
      {"bg = 'still'", 0, false, 0},
      {"", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " from " + std::to_string(c.from));
    SummaryAR& summary = Start(c.keys, c.from);
    EXPECT_EQ(stack->OnLeftClick(kInUturn, true), c.taken);
    EXPECT_FALSE(stack->OnLeftClick(kInUturn, false)) << "outside the viewport";
    Frame(kStep);
    EXPECT_EQ(summary.CurrentView(), c.to);
    if (summary.Movie()) {
      EXPECT_EQ(Shown(), c.to);
    }
  }
}

TEST_F(SummaryTest, TheNodeCursorsShowTheWayItTurns) {
  MakeMovie("Pano", 8);
  MakeMovie("Still", 1);
  ASSERT_NE(LeftNodeCursor.name, RightNodeCursor.name);
  ASSERT_NE(LeftNodeCursor.name, UturnNodeCursor.name);
  struct Case {
    const char* keys;
    int32_t from;
    IntPoint at;
    bool inViewport;
    const Lua::CursorIndex* cursor;  // null: the Summary leaves the cursor alone
  } cases[] = {
      {"bg = 'pano'", 0, kInLeft, true, &LeftNodeCursor},
      {"bg = 'pano'", 0, kInRight, true, &RightNodeCursor},
      {"bg = 'pano'", 0, kInUturn, true, &UturnNodeCursor},
      {"bg = 'pano'", 0, kElsewhere, true, nullptr},
      {"bg = 'pano'", 0, kInLeft, false, nullptr},
      {"bg = 'pano'", 0, kInUturn, false, nullptr},
      {"bg = 'pano', enableRotate = false", 0, kInLeft, true, nullptr},
      {"bg = 'pano', enableRotate = false", 0, kInUturn, true, &UturnNodeCursor},
      {"bg = 'pano', enableUturn = false", 0, kInUturn, true, nullptr},
      {"bg = 'pano', wrap = false", 7, kInLeft, true, nullptr},
      {"bg = 'pano', wrap = false", 7, kInRight, true, &RightNodeCursor},
      {"bg = 'still'", 0, kInLeft, true, nullptr},
      {"bg = 'still'", 0, kInUturn, true, nullptr},
      {"", 0, kInRight, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " at " + std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
    Start(c.keys, c.from);
    stack->OnMouseMove(c.at, c.inViewport);
    Lua::CursorIndex cursor{true, "unchanged"};
    EXPECT_EQ(stack->ChangeCursor(c.at, c.inViewport, cursor), c.cursor != nullptr);
    if (c.cursor) {
      EXPECT_EQ(cursor.name, c.cursor->name);
      EXPECT_EQ(cursor.hot, c.cursor->hot);
    }
  }
}

TEST_F(SummaryTest, AnArrowKeyTurnsWhileHeldWhateverTheMouseDoes) {
  MakeMovie("Pano", 8);
  SummaryAR& summary = Start("bg = 'pano'");
  // The cursor reports the resting mouse every frame: that must not end a
  // turn that a key started.
  auto resting = [&] { stack->OnMouseMove(kElsewhere, true); };
  resting();
  stack->OnKeyDown(vk::kLeft, 0);
  Lua::CursorIndex cursor;
  EXPECT_TRUE(stack->ChangeCursor(kElsewhere, true, cursor));
  EXPECT_EQ(cursor.name, LeftNodeCursor.name);
  EXPECT_EQ(Views(Watch(1.1, resting)), (std::vector<int32_t>{1, 2}));
  stack->OnKeyUp(vk::kLeft, 0);
  EXPECT_TRUE(Watch(1.0, resting).empty());

  // Pressed again with the mouse still where it was: it turns again.
  stack->OnKeyDown(vk::kRight, 0);
  Frame(kStep);
  stack->OnKeyUp(vk::kRight, 0);
  stack->OnKeyDown(vk::kRight, 0);
  EXPECT_EQ(Views(Watch(0.6, resting)), (std::vector<int32_t>{1}));
  // Auto-repeat of the held key does not restart the interval.
  EXPECT_EQ(Views(Watch(0.6, [&] {
              resting();
              stack->OnKeyDown(vk::kRight, 0);
            })),
            (std::vector<int32_t>{0}));
  stack->OnKeyUp(vk::kRight, 0);

  // Other keys do nothing; neither does a key without a movie.
  stack->OnKeyDown(vk::kUp, 0);
  EXPECT_TRUE(Watch(0.6).empty());
  EXPECT_EQ(summary.TurnDirection(), 0);
  SummaryAR& bare = Start("");
  stack->OnKeyDown(vk::kLeft, 0);
  EXPECT_EQ(bare.TurnDirection(), 0);
}

TEST_F(SummaryTest, TheMovieIsDrawnWithTheColourAndTransform) {
  MakeMovie("Pano", 8);
  Start("bg = 'pano', modColor = Color:New(128, 255, 0, 0), transform = Matrix:Translation(5, 6, 0)");
  device->ClearCalls();
  stack->RenderAll();
  std::vector<SpriteDrawn> drawn = device->CallsOf<SpriteDrawn>();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].source, (IntRect{0, 0, 32, 16}));
  EXPECT_EQ(drawn[0].color, 0x80FF0000u);
  EXPECT_EQ(drawn[0].transform.m[3][0], 5.0f);
  EXPECT_EQ(drawn[0].transform.m[3][1], 6.0f);
}

TEST_F(SummaryTest, EachFacadeSceneShowsAFreshCaptureOfTheSceneBefore) {
  MakeMovie("Pano", 8);
  SummaryAR& first = Start("facade = true, bg = 'pano'");
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(summaries.facadeUsers, 1);
  ASSERT_NE(summaries.facade.get(), nullptr);
  EXPECT_EQ(movie_testing::SurfacePixel(*summaries.facade.get(), 5, 5), 0xFF204001u);
  // The picture, not the movie, fills the viewport.
  device->ClearCalls();
  stack->RenderAll();
  std::vector<SpriteDrawn> drawn = device->CallsOf<SpriteDrawn>();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].source, (IntRect{0, 0, kCaptureWidth, kCaptureHeight}));
  (void)first;

  // The next facade scene takes its own picture; the first one's is gone.
  Start("facade = true");
  EXPECT_EQ(captures, 2);
  EXPECT_EQ(summaries.facadeUsers, 1);
  EXPECT_EQ(movie_testing::SurfacePixel(*summaries.facade.get(), 5, 5), 0xFF204002u);

  stack->Clear(false);
  EXPECT_EQ(summaries.facadeUsers, 0);
  EXPECT_EQ(summaries.facade.get(), nullptr);
}

TEST_F(SummaryTest, OnlyAFacadeSummaryThatTookThePictureGivesItBack) {
  Start("facade = true");
  ASSERT_NE(summaries.facade.get(), nullptr);
  // A facade Summary that never takes a step never counts as a user...
  Start("facade = true, active = false", 0, "SideStream");
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(summaries.facadeUsers, 1);
  // ...so its end leaves the picture to the scene that uses it.
  stack->EndStream("SideStream");
  Frame(kStep);
  ASSERT_EQ(stack->FindStream("SideStream"), nullptr);
  EXPECT_EQ(summaries.facadeUsers, 1);
  EXPECT_NE(summaries.facade.get(), nullptr);

  // A capture that fails leaves no picture, and nothing is drawn.
  captureWorks = false;
  Start("facade = true", 0, "SideStream");
  EXPECT_EQ(summaries.facadeUsers, 2);
  EXPECT_EQ(summaries.facade.get(), nullptr);
  device->ClearCalls();
  stack->RenderAll();
  EXPECT_TRUE(device->CallsOf<SpriteDrawn>().empty());
  stack->Clear(false);
  EXPECT_EQ(summaries.facadeUsers, 0);
}

}  // namespace
