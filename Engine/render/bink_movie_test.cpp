/*
 * Takes a movie through its whole life, from finding the file to drawing frames, against a
 * recording device and a clock the tests move with Advance. A pixel's colour depends on its frame
 * number and place, so ShownFrame can read from the surface which frame was decoded. The position
 * a movie reports and the picture on its surface are checked apart, because Goto, playing and a
 * device loss let them differ. InitRecording has to come before a movie is opened, as Open takes
 * the renderer's surface context.
 */
#include "render/bink_movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "lua_script.h"
#include "movie_fixture.h"
#include "render/surface.h"

namespace {

using platform::IntRect;
using platform::gfx::Pool;
using platform::gfx::recording::RecordingDevice;
using platform::gfx::recording::SpriteDrawn;

// The same 32 by 16 size as a frame OpenClip makes by default, so the picture is placed but not
// stretched.
const IntRect kScreen{100, 50, 132, 66};

class BinkMovieTest : public MovieFixture {
 protected:
  // The movie "CLIP" of `spec`, opened with an onScreen rectangle.
  std::unique_ptr<BinkMovie> OpenClip(const MovieSpec& spec = {}) {
    MakeMovie("CLIP", spec);
    // Asked for in lower case although the file is made as CLIP, so tests that use this helper
    // also rely on the lookup ignoring case.
    std::unique_ptr<BinkMovie> movie = BinkMovie::Open(renderer.Surfaces(), settings, "clip", nullptr, &kScreen);
    // EXPECT, because the ASSERT macros return without a value and do not compile in a function
    // that returns one. A test that must stop on a null movie asserts on the result itself.
    EXPECT_TRUE(movie) << BinkMovie::GetLastError();
    return movie;
  }

  // Each step: the frame update, the frame the surface then shows, and the
  // clock moved on by `stepMs`.
  std::vector<int32_t> Play(BinkMovie& movie, int32_t steps, uint32_t stepMs = 100) {
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < steps; ++i) {
      // The clock moves last, so the first entry is what an update shows before any further time
      // passes. Three steps of 100 ms look at 0, 100 and 200 ms and leave the clock at 300.
      movie.Update(false);
      shown.push_back(ShownFrame(movie));
      Advance(stepMs);
    }
    return shown;
  }

  // Every pixel of `rect` shows `frame`.
  void ExpectRectShows(const BinkMovie& movie, const IntRect& rect, int32_t frame, bool alpha = false) {
    // ASSERT leaves this helper at the first wrong pixel, so a wrong frame gives one message
    // instead of up to 512; the calling test goes on.
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x)
        ASSERT_EQ(SurfacePixel(*movie.GetSurface(), x, y), PixelOf(frame, x, y, alpha)) << x << ", " << y;
  }
};

TEST(BinkMovieFrames, RequestedFramesBecomeLibraryFrames) {
  // Library frames count from 1, so request 4 of 10 becomes 5. The marks -1 and -2 stand for the
  // first and the last frame. Other values are clamped: 10 stays 10, -3 gives 1, and INT32_MAX
  // must give 10 without overflowing when one is added.
  struct Case {
    int32_t requested, expected;
  } cases[] = {{-1, 1}, {-2, 10}, {0, 1}, {4, 5}, {9, 10}, {10, 10}, {INT32_MAX, 10}, {-3, 1}, {INT32_MIN, 1}};
  for (const Case& c : cases) EXPECT_EQ(BinkMovie::LibraryFrame(c.requested, 10), c.expected) << c.requested;
}

TEST_F(BinkMovieTest, OpenShowsTheFirstFrameOfTheWholeMovieWithoutPlaying) {
  InitRecording();
  struct Case {
    const char* name;
    MovieSpec spec;
    Pool pool;
  } cases[] = {
      {"plain", {.frames = 10}, Pool::Default},
      {"alpha", {.frames = 4, .alpha = true}, Pool::Default},
      {"one frame", {.frames = 1}, Pool::Managed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so one movie is closed before the next case writes CLIP again.
    std::unique_ptr<BinkMovie> movie = OpenClip(c.spec);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetName(), "CLIP");
    EXPECT_EQ(movie->GetSurface()->GetName(), "BINK MOVIE - CLIP");
    // A movie of one frame sits in the managed pool, which Direct3D 9 restores by itself after a
    // reset. Longer ones use the default pool, whose contents are lost, so they depend on the
    // refill tested in AResetDeviceGetsTheShownFrameBack.
    EXPECT_EQ(movie->GetSurface()->GetPool(), c.pool);
    EXPECT_EQ(movie->GetSurface()->HasAlpha(), c.spec.alpha);
    EXPECT_EQ(movie->GetCurrentFrame(), 0);
    EXPECT_EQ(movie->GetFirstFrame(), 0);
    EXPECT_EQ(movie->GetLastFrame(), c.spec.frames - 1);
    EXPECT_EQ(movie->GetRangeLength(), c.spec.frames);
    EXPECT_DOUBLE_EQ(movie->GetFrameRate(), 10.0);
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_FALSE(movie->IsFinished());
    EXPECT_TRUE(movie->IsVisible());
    EXPECT_TRUE(movie->IsFrameReady());
    EXPECT_EQ(movie->GetSourceRect(), (IntRect{0, 0, 32, 16}));
    EXPECT_EQ(movie->GetOnScreenRect(), kScreen);
    ExpectRectShows(*movie, {0, 0, 32, 16}, 0, c.spec.alpha);
  }
}

TEST_F(BinkMovieTest, MovieFilesAreFoundInTheHardDiskThenTheCdVideoFolderIgnoringCase) {
  InitRecording();
  const std::string hd = MakeMovie("Intro");
  const std::string cd = MakeMovie("Intro", {.onCd = true});
  const std::string cdOnly = MakeMovie("Outro", {.onCd = true});
  EXPECT_EQ(BinkMovie::FindFile(settings, "INTRO"), hd);
  EXPECT_EQ(BinkMovie::FindFile(settings, "outro"), cdOnly);
  EXPECT_EQ(BinkMovie::FindFile(settings, "NONE"), "");
  // Removing the hard disk copy uncovers the CD copy of the same name, which also shows that the
  // earlier answer for this name is not remembered.
  std::filesystem::remove(hd);
  EXPECT_EQ(BinkMovie::FindFile(settings, "intro"), cd);
}

// A real movie outside the video folders, reached by names that hold a
// separator, "..", or a drive: none is found.
TEST_F(BinkMovieTest, MovieNamesThatReachOutsideTheVideoFoldersFindNothing) {
  InitRecording();
  const std::string outside = MakeMovie("Outro", {.onCd = true});
  const std::string folder = outside.substr(0, outside.rfind('/'));
  // Both kinds of slash are tried. The name sub/../Outro would lead back into the video folder
  // itself, yet it is refused too: the form of the name decides, not the place it ends at.
  const char* const names[] = {"../../CD/Video/Outro", "..\\..\\CD\\Video\\Outro", "sub/../Outro", "C:Outro"};
  for (const char* name : names) EXPECT_EQ(BinkMovie::FindFile(settings, name), "") << name;
  EXPECT_EQ(BinkMovie::FindFile(settings, (folder + "/Outro").c_str()), "");
  // The same file is found by its plain name, so the empty answers above come from the names and
  // not from a missing movie.
  EXPECT_EQ(BinkMovie::FindFile(settings, "Outro"), outside);
}

TEST_F(BinkMovieTest, OpenFailsWithTheReason) {
  InitRecording();
  EXPECT_EQ(BinkMovie::Open(renderer.Surfaces(), settings, "absent", nullptr, &kScreen), nullptr);
  // The missing file's words, then where the movie was looked for.
  EXPECT_EQ(BinkMovie::GetLastError(), "Missing file absent. (looked for absent.BIK in '" + settings.hdVideoPath +
                                           "' and '" + settings.cdVideoPath + "')");

  // The temporary stream closes at the end of this statement, so the whole text is in the file
  // before Open reads it.
  std::ofstream(settings.hdVideoPath + "BROKEN.BIK") << "not a movie";
  EXPECT_EQ(BinkMovie::Open(renderer.Surfaces(), settings, "BROKEN", nullptr, &kScreen), nullptr);
  EXPECT_NE(BinkMovie::GetLastError(), "");
  // The last error still held the "Missing file" text of the first failure; a file that exists but
  // cannot be read must replace it with another reason.
  EXPECT_EQ(BinkMovie::GetLastError().find("Missing"), std::string::npos);
}

TEST_F(BinkMovieTest, SeekDecodesExactlyTheFrameAskedFor) {
  InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip();
  // One movie runs through all the cases, so each seek starts where the one before ended: back
  // from 9 to 8, 7 and 3, then on to 4. The marks -2 and -1 give the last and first frame, while
  // 100 is clamped to 9 and -7 to 0.
  struct Case {
    int32_t seek, shown;
  } cases[] = {{-2, 9}, {8, 8}, {7, 7}, {3, 3}, {4, 4}, {-1, 0}, {100, 9}, {-7, 0}, {5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seek);
    EXPECT_TRUE(movie->Seek(c.seek));
    EXPECT_EQ(movie->GetCurrentFrame(), c.shown);
    EXPECT_EQ(ShownFrame(*movie), c.shown);
    EXPECT_TRUE(movie->IsFrameReady());
  }
}

TEST_F(BinkMovieTest, GotoMovesWithoutDecodingAndAStoppedMovieIsNotAdvanced) {
  InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip();
  movie->Goto(6);
  EXPECT_EQ(movie->GetCurrentFrame(), 6);
  // Only the position has moved; the surface keeps frame 0 until something decodes.
  EXPECT_EQ(ShownFrame(*movie), 0);
  Advance(1000);
  EXPECT_FALSE(movie->Update(false));
  EXPECT_EQ(ShownFrame(*movie), 0);
  // The position is already 6 here, so Seek must decode even when the number asked for equals the
  // current one.
  EXPECT_TRUE(movie->Seek(6));
  EXPECT_EQ(ShownFrame(*movie), 6);
}

TEST_F(BinkMovieTest, PlayingRangesFollowTheMovieClock) {
  InitRecording();
  // A maxPlays of 0 repeats without end, and a first frame above the last plays backwards. The
  // steps of the finite cases outlast the range, to see the last frame stay up: three frames
  // played twice fill six steps, and the seventh shows 4 again. In "half steps" the updates come
  // at 0, 50, 100 ms and so on, so a frame is seen twice before the next is due.
  struct Case {
    const char* name;
    int32_t maxPlays, first, last;
    int32_t steps;
    uint32_t stepMs;
    std::vector<int32_t> shown;
    bool finished;
  } cases[] = {
      {"forward twice", 2, 2, 4, 7, 100, {2, 3, 4, 2, 3, 4, 4}, true},
      {"backward once", 1, 6, 3, 6, 100, {6, 5, 4, 3, 3, 3}, true},
      {"endless", 0, 0, 2, 8, 100, {0, 1, 2, 0, 1, 2, 0, 1}, false},
      {"whole movie", 1, -1, -2, 11, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, true},
      // Each frame is due 100 ms after the one before.
      {"half steps", 1, 0, 2, 7, 50, {0, 0, 1, 1, 2, 2, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<BinkMovie> movie = OpenClip();
    EXPECT_TRUE(movie->Start(nullptr, &kScreen, c.maxPlays, c.first, c.last));
    movie->Resume();
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(Play(*movie, c.steps, c.stepMs), c.shown);
    EXPECT_EQ(movie->IsFinished(), c.finished);
    EXPECT_EQ(movie->IsPlaying(), !c.finished);
  }
}

TEST_F(BinkMovieTest, AMovieThatFallsBehindGoesOnAFrameAtATime) {
  InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip();
  movie->Resume();
  EXPECT_EQ(Play(*movie, 2), (std::vector<int32_t>{0, 1}));
  // The clock goes from 200 to 1200 ms while frame 2 was due at 200. Updates with no time between
  // them show 2 and stay there, since 3 is now due at 1300, 100 ms after 2 really appeared; no
  // frame is skipped to catch up.
  Advance(1000);
  // Late frames are shown one per due time, from when they are shown.
  EXPECT_EQ(Play(*movie, 4, 0), (std::vector<int32_t>{2, 2, 2, 2}));
  EXPECT_EQ(Play(*movie, 3, 100), (std::vector<int32_t>{2, 3, 4}));
}

TEST_F(BinkMovieTest, PauseResumeRewindAndSetRange) {
  InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip();
  movie->Resume();
  EXPECT_EQ(Play(*movie, 3), (std::vector<int32_t>{0, 1, 2}));

  movie->Pause();
  EXPECT_TRUE(movie->IsPaused());
  EXPECT_FALSE(movie->IsPlaying());
  // These steps take the clock 300 ms further, but paused time does not count: after Resume the
  // next frame is 3, not one further on.
  EXPECT_EQ(Play(*movie, 3), (std::vector<int32_t>{2, 2, 2}));
  movie->Resume();
  EXPECT_FALSE(movie->IsPaused());
  EXPECT_EQ(Play(*movie, 2), (std::vector<int32_t>{3, 4}));

  // The frame on show keeps its time before the rewound first frame comes.
  movie->Rewind();
  EXPECT_EQ(Play(*movie, 3), (std::vector<int32_t>{4, 0, 1}));

  // A new range starts playing from its first frame.
  movie->Pause();
  movie->SetRange(7, 5);
  EXPECT_TRUE(movie->IsPlaying());
  EXPECT_EQ(movie->GetFirstFrame(), 7);
  EXPECT_EQ(movie->GetLastFrame(), 5);
  // Both ends count and the direction does not matter: 7, 6 and 5 make three frames.
  EXPECT_EQ(movie->GetRangeLength(), 3);
  EXPECT_EQ(Play(*movie, 4), (std::vector<int32_t>{7, 6, 5, 5}));
  EXPECT_TRUE(movie->IsFinished());

  // Resuming a finished movie plays its range again.
  movie->Resume();
  EXPECT_FALSE(movie->IsFinished());
  EXPECT_EQ(Play(*movie, 3), (std::vector<int32_t>{7, 6, 5}));
}

TEST_F(BinkMovieTest, ABackwardPlaySeekedBelowItsRangeComesRoundFromTheEnd) {
  InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip();
  movie->Start(nullptr, &kScreen, 1, 4, 2);
  // Frame 0 lies below the range, and a backward play only ends on frame 2. It steps from 0 round
  // to 9 and comes down through the range, nine frames in all, with the tenth step holding 2.
  movie->Seek(0);
  movie->Resume();
  EXPECT_EQ(Play(*movie, 10), (std::vector<int32_t>{0, 9, 8, 7, 6, 5, 4, 3, 2, 2}));
}

TEST_F(BinkMovieTest, OnlyTheSourcePartIsDecodedAndDrawnAtOnScreen) {
  RecordingDevice& device = InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip();
  const IntRect source{8, 4, 24, 12};
  const IntRect onScreen{200, 100, 216, 108};
  movie->SetRects(&source, &onScreen);
  EXPECT_TRUE(movie->Seek(3));
  ExpectRectShows(*movie, source, 3);
  // Outside the source rectangle the surface still holds frame 0 from opening, which proves that
  // the seek wrote nothing there.
  EXPECT_EQ(SurfacePixel(*movie->GetSurface(), 0, 0), PixelOf(0, 0, 0, false));

  const platform::Matrix moved = platform::MatrixTranslation(3, 4, 0);
  // Decoding does not count as showing: the seek to 3 leaves this at -1, and it becomes 3 once
  // Render has drawn the frame.
  EXPECT_EQ(movie->GetLastShownFrame(), -1);
  // Drops the calls recorded so far, so that the count below covers this one Render.
  device.ClearCalls();
  movie->Render(0xFFFFFFFF, moved);
  std::vector<SpriteDrawn> drawn = device.CallsOf<SpriteDrawn>();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].source, source);
  EXPECT_EQ(drawn[0].position.x, 200);
  EXPECT_EQ(drawn[0].position.y, 100);
  EXPECT_EQ(drawn[0].transform.m[3][0], 3.0f);
  EXPECT_EQ(drawn[0].transform.m[3][1], 4.0f);
  EXPECT_EQ(movie->GetLastShownFrame(), 3);

  // An empty source is the whole frame; onScreen stays when not given.
  const IntRect empty{};
  // The pointer is given but the rectangle has no area, which differs from null: empty resets the
  // source to the whole frame, null leaves a rectangle as it was.
  movie->SetRects(&empty, nullptr);
  EXPECT_EQ(movie->GetSourceRect(), (IntRect{0, 0, 32, 16}));
  EXPECT_EQ(movie->GetOnScreenRect(), onScreen);

  movie->SetVisible(false);
  device.ClearCalls();
  movie->Render(0xFFFFFFFF, moved);
  EXPECT_TRUE(device.CallsOf<SpriteDrawn>().empty());
}

TEST_F(BinkMovieTest, OpenedWithoutRectanglesTheMovieIsHiddenUntilShown) {
  InitRecording();
  MakeMovie("CLIP");
  std::unique_ptr<BinkMovie> movie = BinkMovie::Open(renderer.Surfaces(), settings, "CLIP", nullptr, nullptr);
  ASSERT_TRUE(movie);
  EXPECT_FALSE(movie->IsVisible());
  movie->SetVisible(true);
  EXPECT_TRUE(movie->IsVisible());
  // The first frame was decoded on opening although the movie was hidden, so showing it needs no
  // update.
  EXPECT_EQ(ShownFrame(*movie), 0);
}

TEST_F(BinkMovieTest, TiledSurfacesReceiveEveryPartOfTheFrame) {
  InitRecording({.maxTextureDimension = 256});
  // A width of 300 is above the texture limit of 256, so the surface has to be divided, and the
  // check over the full width reaches every part.
  std::unique_ptr<BinkMovie> movie = OpenClip({.frames = 3, .width = 300, .height = 20});
  ASSERT_TRUE(movie->GetSurface()->IsDivided());
  EXPECT_TRUE(movie->Seek(2));
  ExpectRectShows(*movie, {0, 0, 300, 20}, 2);
}

TEST_F(BinkMovieTest, AResetDeviceGetsTheShownFrameBack) {
  RecordingDevice& device = InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip();
  movie->Resume();
  // The movie shows frame 2 and has moved on to frame 3, not yet due.
  EXPECT_EQ(Play(*movie, 3), (std::vector<int32_t>{0, 1, 2}));
  ASSERT_EQ(movie->GetCurrentFrame(), 3);

  device.SimulateLoss();
  // Here the renderer tells its device objects of the loss and then of the reset, which is when
  // the movie and its surface react.
  EXPECT_TRUE(renderer.TestCooperativeLevel());
  EXPECT_EQ(ShownFrame(*movie), 2);
  // The surface's own reset handling comes after the movie's; the next update refills it.
  movie->Update(true);
  EXPECT_FALSE(movie->GetSurface()->ContentsLost());
  EXPECT_EQ(ShownFrame(*movie), 2);
  // The refill used up no frame: playing goes on with 3, the one that was next before the loss.
  EXPECT_EQ(Play(*movie, 2), (std::vector<int32_t>{3, 4}));

  // A stopped movie sought frame by frame is refilled the same way.
  movie->Pause();
  movie->Seek(8);
  device.SimulateLoss();
  EXPECT_TRUE(renderer.TestCooperativeLevel());
  movie->Update(true);
  EXPECT_TRUE(movie->IsFrameReady());
  EXPECT_EQ(ShownFrame(*movie), 8);
}

TEST_F(BinkMovieTest, VolumeIsKeptInTheMovieRange) {
  InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip();
  // The volume is scaled by 32768 and the fraction dropped: 0.85 gives 27852.8, kept as 27852.
  // Values outside 0 to 1 are clamped, and NaN, which fails every ordered comparison, must end as
  // 0.
  struct Case {
    double volume;
    int32_t kept;
  } cases[] = {{0.5, 16384}, {0.85, 27852}, {1.0, 32768}, {2.0, 32768}, {-1.0, 0}, {std::nan(""), 0}};
  for (const Case& c : cases) {
    movie->SetVolume(c.volume);
    EXPECT_EQ(movie->GetVolume(), c.kept) << c.volume;
  }
}

// A movie cut short plays what it holds and is reported once, on stderr and
// in the log, with its file, however long it plays.
TEST_F(BinkMovieTest, AMovieCutShortIsReportedOnceWithItsFile) {
  InitRecording();
  const std::string whole =
      movie_testing::WriteNumberedMovie(settings, "SHIP", {.frames = 30, .sound = true}, temp / "written.mkv");
  std::string bytes;
  {
    // This block closes the input before the same path is opened again for cutting.
    std::ifstream in(whole, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::ofstream(whole, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  WarningLog warnings;  // debug output on
  const std::string logPath = (temp / "Debug.LOG").string();
  ASSERT_TRUE(ErrorReporting::OpenLog(logPath));
  ::testing::internal::CaptureStderr();
  std::unique_ptr<BinkMovie> movie = BinkMovie::Open(renderer.Surfaces(), settings, "ship", nullptr, &kScreen);
  ASSERT_TRUE(movie) << BinkMovie::GetLastError();
  movie->Resume();
  // Forty steps are more than the 30 frames written, so playing runs past the point where the data
  // ends and has every chance to repeat the report. Stderr is captured from before Open, so a line
  // written while opening counts as well.
  const std::vector<int32_t> shown = Play(*movie, 40);
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  // Closed before it is read back, so that buffered lines have reached the file.
  ErrorReporting::CloseLog();
  std::string log;
  {
    std::ifstream in(logPath, std::ios::binary);
    log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The whole movie would end at frame 29, so the last frame must come from what the file holds.
  EXPECT_LT(movie->GetLastFrame(), 29) << "plays the frames it holds";
  EXPECT_GT(*std::max_element(shown.begin(), shown.end()), 0);
  const std::string said = "Movie " + whole + " is cut short";
  ASSERT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
  EXPECT_NE(warnings.Warnings()[0].find(said), std::string::npos) << warnings.All();
  // One line on stderr, the engine's: FFmpeg's own, naming no file, is not there.
  EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;
  EXPECT_NE(stderrText.find(said), std::string::npos) << stderrText;
  EXPECT_NE(log.find(said), std::string::npos) << log;
}

}  // namespace
