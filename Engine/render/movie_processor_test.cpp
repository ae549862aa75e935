/*
 * Runs the movie processor on generated movie files and checks sharing and use counts, fatal load
 * errors, frame updates, and pausing and resuming. The fixture loads each movie with no source
 * rectangle and the same screen rectangle. Tests move the clock with Advance between updates, then
 * compare the picture shown with the status lines, which also reveal which movies are still
 * loaded.
 */
#include "render/movie_processor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "movie_fixture.h"
#include "platform/video/movie_decoder.h"

namespace {

using platform::IntRect;

const IntRect kScreen{0, 0, 32, 16};

class MovieProcessorTest : public MovieFixture {
 protected:
  MovieProcessorTest() { InitRecording(); }

  BinkMovie* Load(const std::string& name) { return movies.LoadMovie(name, nullptr, &kScreen); }

  std::vector<std::string> StatusLines() {
    // The entry put in first shows that GetStatusLines appends to the list instead of clearing it,
    // and is why the count is one less than the size.
    std::vector<std::string> lines{"before"};
    const int32_t count = movies.GetStatusLines(lines);
    EXPECT_EQ(count, int32_t(lines.size()) - 1);
    return lines;
  }

  // Goes first: the movies' surfaces leave the renderer before it goes.
  CMovieProcessor movies{settings, renderer.Surfaces()};
};

TEST_F(MovieProcessorTest, MoviesAreSharedByNameAndDeletedWithTheirLastUse) {
  MakeMovie("INTRO");
  BinkMovie* first = Load("intro");
  ASSERT_NE(first, nullptr);
  // Leaves frame 0 and hides the movie, so that the second load has something to undo.
  first->Seek(5);
  first->SetVisible(false);

  // A second load shares the movie and starts it again.
  BinkMovie* second = Load("INTRO");
  EXPECT_EQ(second, first);
  EXPECT_EQ(movies.GetUseCount(first), 2u);
  EXPECT_EQ(first->GetCurrentFrame(), 0);
  EXPECT_EQ(ShownFrame(*first), 0);
  EXPECT_TRUE(first->IsVisible());

  movies.Remove(first);
  EXPECT_EQ(movies.GetUseCount(first), 1u);
  EXPECT_EQ(StatusLines(), (std::vector<std::string>{"before", "INTRO - Frame 0"}));
  const size_t deviceObjects = renderer.DeviceObjects().size();
  movies.Remove(first);
  // The movie and its surface are gone.
  EXPECT_EQ(renderer.DeviceObjects().size(), deviceObjects - 2);
  EXPECT_EQ(StatusLines(), (std::vector<std::string>{"before"}));
  movies.Remove(nullptr);
}

TEST_F(MovieProcessorTest, AMovieThatCannotBeLoadedIsFatal) {
  EXPECT_FATAL(Load("absent"), "Movie Processor", "Could not load movie ABSENT:\r\nMissing file ABSENT.");
  // This file exists but holds no movie, unlike the missing one above; the expected text ends at
  // the line break, leaving the reason open.
  std::ofstream(settings.hdVideoPath + "BROKEN.BIK") << "not a movie";
  EXPECT_FATAL(Load("broken"), "Movie Processor", "Could not load movie BROKEN:\r\n");
  // Refused before its pictures are decoded.
  MakeMovie("WIDE", MovieSpec{.frames = 2, .width = platform::kMaxMovieSide + 1, .height = 4});
  // The width is one pixel over the limit while the height of 4 is well within it, so one side too
  // large is enough to be refused.
  EXPECT_FATAL(Load("wide"), "Movie Processor", "is 4097 x 4 pixels; a movie may be at most 4096 x 4096.");
}

TEST_F(MovieProcessorTest, UpdateAllAdvancesPlayingMoviesUnlessTheStackIsPaused) {
  MakeMovie("A");
  MakeMovie("B");
  BinkMovie* playing = Load("A");
  BinkMovie* still = Load("B");
  playing->Resume();
  // B is placed on frame 4 but never resumed, so an update that wrongly advanced it would show
  // another frame.
  still->Seek(4);
  movies.UpdateAll(false);
  Advance(100);
  movies.UpdateAll(false);
  EXPECT_EQ(ShownFrame(*playing), 1);
  Advance(100);
  movies.UpdateAll(true);
  EXPECT_EQ(ShownFrame(*playing), 1);
  EXPECT_EQ(ShownFrame(*still), 4);
  // The current frame can be ahead of the picture shown: A reports 2 while frame 1 is on screen,
  // whereas B has 4 for both.
  EXPECT_EQ(StatusLines(), (std::vector<std::string>{"before", "A - Frame 2", "B - Frame 4"}));
}

TEST_F(MovieProcessorTest, ResumeAllResumesOnlyTheMoviesPauseAllPaused) {
  // One movie for each state PauseAll can meet: playing, already paused, and never started.
  for (const char* name : {"PLAYING", "PAUSED", "STOPPED"}) MakeMovie(name);
  BinkMovie* playing = Load("playing");
  BinkMovie* paused = Load("paused");
  BinkMovie* stopped = Load("stopped");
  playing->Resume();
  paused->Resume();
  paused->Pause();

  movies.PauseAll();
  EXPECT_TRUE(playing->IsPaused());
  EXPECT_FALSE(playing->IsPlaying());
  // The lines come in name order, not load order: PAUSED was loaded second but is listed first.
  EXPECT_EQ(StatusLines(), (std::vector<std::string>{"before", "PAUSED - Frame 0 (paused)",
                                                      "PLAYING - Frame 0 (paused)", "STOPPED - Frame 0"}));
  // A second pause while paused remembers nothing more.
  movies.PauseAll();
  movies.ResumeAll();
  EXPECT_TRUE(playing->IsPlaying());
  EXPECT_FALSE(paused->IsPlaying());
  EXPECT_TRUE(paused->IsPaused());
  EXPECT_FALSE(stopped->IsPlaying());
  EXPECT_FALSE(stopped->IsPaused());

  // Resuming again touches nothing: the list was forgotten.
  playing->Pause();
  movies.ResumeAll();
  EXPECT_FALSE(playing->IsPlaying());
}

TEST_F(MovieProcessorTest, PausedMoviesThatAreDeletedAreForgotten) {
  MakeMovie("ONE");
  MakeMovie("TWO");
  BinkMovie* one = Load("ONE");
  Load("TWO")->Resume();
  one->Resume();
  movies.PauseAll();
  // Both movies are on the paused list here; ONE loses its single use and is deleted, while TWO
  // stays to be resumed.
  movies.Remove(one);
  movies.ResumeAll();  // the sanitizers see a use of the deleted movie

  // TWO is playing again after ResumeAll, so this puts it back on the list before DeleteAll
  // deletes it.
  movies.PauseAll();
  movies.DeleteAll();
  EXPECT_EQ(StatusLines(), (std::vector<std::string>{"before"}));
  movies.ResumeAll();
  // The names can be loaded afresh.
  EXPECT_EQ(movies.GetUseCount(Load("two")), 1u);
}

}  // namespace
