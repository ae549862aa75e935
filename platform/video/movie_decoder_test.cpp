/*
 * Tests MovieDecoder on movies written on the spot into a temporary folder, whose frames each
 * carry their own number as a pattern of stripes. ExpectFrame reads that number back from the
 * decoded pixels, so a seek is judged by the picture shown and not only by what CurrentFrame says.
 * Reading the decode and packet counters before and after a seek bounds its cost. MovieFolder
 * supplies the folder and the movies to the parameterized suites for codecs, long key-frame groups
 * and alpha, and to the tests of broken files, refused sizes and bad arguments.
 */
#include "platform/video/movie_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/video/movie_writer.h"

namespace fs = std::filesystem;
using platform::FrameRate;
using platform::MovieCodec;
using platform::MovieDecoder;
using platform::MovieFormat;

namespace {

// Test pictures: the top half codes the frame number in eight stripes, 16
// pixels wide, white for a set bit; the bottom half is red, with alpha 96 in
// movies that keep alpha.
constexpr int32_t kWidth = 128;
constexpr int32_t kHeight = 64;
constexpr uint8_t kLowerAlpha = 96;

// Frame 5, binary 101, gets white stripes at x 0..15 and 32..47 and black ones elsewhere. Eight
// stripes can tell 256 numbers apart, so a movie checked this way must not be longer than that.
void DrawFrame(int32_t number, uint8_t* bgra, bool alpha) {
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = bgra + (y * kWidth + x) * 4;
      if (y < kHeight / 2) {
        uint8_t v = (number >> (x / 16)) & 1 ? 255 : 0;
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
      } else {
        p[0] = 0;
        p[1] = 0;
        p[2] = 255;
        p[3] = alpha ? kLowerAlpha : 255;
      }
    }
}

// The pointer goes stale with the next SeekTo, as Pixels() itself does.
const uint8_t* PixelAt(const MovieDecoder& movie, int32_t x, int32_t y) {
  return movie.Pixels() + y * movie.Pitch() + x * 4;
}

// Samples the middle of each stripe, away from the edges that a lossy codec blurs, and takes green
// above 128 as a set bit: white at x = 8 and x = 40 alone gives 1 + 4 = 5.
int32_t ShownNumber(const MovieDecoder& movie) {
  int32_t number = 0;
  for (int32_t bit = 0; bit < 8; ++bit)
    if (PixelAt(movie, bit * 16 + 8, kHeight / 4)[1] > 128) number |= 1 << bit;
  return number;
}

// The current picture is frame `number`: its code, red below in B, G, R order,
// and the alpha of both halves.
void ExpectFrame(const MovieDecoder& movie, int32_t number, int lowerAlpha, int alphaTolerance = 0) {
  // A failed ASSERT leaves only this helper, not the calling test; it is here to keep the reads
  // below off a null pointer.
  ASSERT_NE(movie.Pixels(), nullptr);
  EXPECT_EQ(movie.CurrentFrame(), number);
  EXPECT_EQ(ShownNumber(movie), number);
  const uint8_t* top = PixelAt(movie, 8, 4);
  const uint8_t* red = PixelAt(movie, 64, kHeight * 3 / 4);
  // The margins leave room for lossy codecs and color conversion, while swapped red and blue would
  // miss them by far.
  EXPECT_LT(red[0], 40);
  EXPECT_LT(red[1], 40);
  EXPECT_GT(red[2], 215);
  EXPECT_EQ(top[3], 255);
  EXPECT_NEAR(red[3], lowerAlpha, alphaTolerance);
}

// Gives each test an empty folder and removes it afterwards. The process id keeps test programs
// running at the same time apart, the serial number the tests within one program; SetUp also
// clears what an earlier process with the same id may have left.
class MovieFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir = fs::temp_directory_path() / ("qv_video_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A failed write is recorded but does not stop the test: the path is returned all the same, and
  // opening it is then likely to fail as well.
  std::string MakeMovie(const std::string& name, const MovieFormat& format, int32_t frames) {
    std::string path = (dir / name).string();
    std::string error;
    bool alpha = format.alpha;
    EXPECT_TRUE(platform::WriteMovie(
        path, format, frames, [alpha](int32_t n, uint8_t* bgra) { DrawFrame(n, bgra, alpha); }, error))
        << error;
    return path;
  }

  // Returns null after recording the failure, so callers need an ASSERT_TRUE on the result before
  // they use it. A successful open must also leave the error text empty.
  std::unique_ptr<MovieDecoder> OpenMovie(const std::string& path) {
    std::string error;
    auto movie = MovieDecoder::Open(path, error);
    EXPECT_TRUE(movie) << error;
    EXPECT_EQ(error, "");
    return movie;
  }

  fs::path dir;
};

// A movie to write and the length and rate expected back from it. `name` becomes part of the
// test's name, so it must be unique within its table and hold no spaces or punctuation.
struct MovieCase {
  const char* name;
  const char* file;
  MovieCodec codec;
  int32_t keyFrameInterval;
  int32_t bFrames;
  FrameRate rate;
  int32_t frames;
};

// Found by gtest through argument-dependent lookup; without it a failure would print the struct as
// raw bytes.
void PrintTo(const MovieCase& c, std::ostream* out) { *out << c.name; }

const MovieCase kMovies[] = {
    {"Mpeg4InAvi", "gop.avi", MovieCodec::Mpeg4, 30, 0, {15, 1}, 120},
    {"Mpeg4WithBFramesInMatroska", "bframes.mkv", MovieCodec::Mpeg4, 30, 2, {25, 1}, 120},
    {"Ffv1InMatroska", "ffv1.mkv", MovieCodec::Ffv1, 10, 0, {25, 1}, 60},
    {"PngInQuickTime", "png.mov", MovieCodec::Png, 1, 0, {10, 1}, 30},
};

// Runs each test below once for every row of kMovies. Open writes the movie anew each time, so a
// test that opens twice starts from fresh counters.
class MovieKinds : public MovieFolder, public ::testing::WithParamInterface<MovieCase> {
 protected:
  std::unique_ptr<MovieDecoder> Open() {
    const MovieCase& c = GetParam();
    MovieFormat format{kWidth, kHeight, c.rate, c.codec, false, c.keyFrameInterval, c.bFrames};
    return OpenMovie(MakeMovie(c.file, format, c.frames));
  }
  // Frames decoded beyond the asked one when a seek starts from its key frame.
  int64_t MostDecodesPerSeek() const { return GetParam().keyFrameInterval + GetParam().bFrames; }
};

TEST_P(MovieKinds, ReportsSizeFrameCountAndRate) {
  auto movie = Open();
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->Width(), kWidth);
  EXPECT_EQ(movie->Height(), kHeight);
  EXPECT_EQ(movie->FrameCount(), GetParam().frames);
  EXPECT_EQ(movie->Rate(), GetParam().rate);
  EXPECT_FALSE(movie->HasAlpha());
  // The open has already decoded frame 0, so it can be checked without a seek.
  ExpectFrame(*movie, 0, 255);
}

TEST_P(MovieKinds, StepsForwardThroughEveryFrameDecodingOneEach) {
  auto movie = Open();
  ASSERT_TRUE(movie);
  for (int32_t n = 1; n < movie->FrameCount(); ++n) {
    SCOPED_TRACE(n);
    int64_t before = movie->DecodedFrameCount();
    ASSERT_TRUE(movie->SeekTo(n)) << movie->LastError();
    // Exactly one even with B-frames: the counter counts frames the decoder produced, and a step
    // forward neither repositions nor repeats any.
    EXPECT_EQ(movie->DecodedFrameCount() - before, 1);
    ExpectFrame(*movie, n, 255);
  }
}

TEST_P(MovieKinds, SeeksLandOnTheAskedFrameInEitherDirection) {
  auto movie = Open();
  ASSERT_TRUE(movie);
  const int32_t last = movie->FrameCount() - 1;
  // For 120 frames this visits 119, 3, 118, 59, 58, 60, 1, 0, 119, 2 and 39: long jumps both ways,
  // steps to a neighbour, and both ends of the movie.
  for (int32_t n : {last, 3, last - 1, last / 2, last / 2 - 1, last / 2 + 1, 1, 0, last, 2, last / 3}) {
    SCOPED_TRACE(n);
    int64_t before = movie->DecodedFrameCount();
    ASSERT_TRUE(movie->SeekTo(n)) << movie->LastError();
    // The bound is 30 for the MPEG-4 AVI, 32 for the Matroska movie with its 2 B-frames, and 1 for
    // PNG, where every frame is a key frame.
    EXPECT_LE(movie->DecodedFrameCount() - before, MostDecodesPerSeek());
    ExpectFrame(*movie, n, 255);
  }
}

// A panorama turning backwards: every step back costs at most the way from
// the key frame before it, however long the movie, also when the container
// lands every seek on the first frame.
TEST_P(MovieKinds, StepsBackwardWithoutDecodingFromTheStart) {
  for (bool rewind : {false, true}) {
    SCOPED_TRACE(rewind ? "seeks rewind" : "seeks land on key frames");
    auto movie = Open();
    ASSERT_TRUE(movie);
    movie->SetRewindOnEverySeekForTesting(rewind);
    const int32_t last = movie->FrameCount() - 1;
    ASSERT_TRUE(movie->SeekTo(last)) << movie->LastError();
    // Counting starts once the end is reached, so the total below covers the steps back alone. For
    // 120 frames it allows 238 decodes, two a step; decoding afresh from key frames 30 apart would
    // take about 15 a step.
    int64_t start = movie->DecodedFrameCount();
    for (int32_t n = last - 1; n >= 0; --n) {
      SCOPED_TRACE(n);
      int64_t before = movie->DecodedFrameCount();
      ASSERT_TRUE(movie->SeekTo(n)) << movie->LastError();
      EXPECT_LE(movie->DecodedFrameCount() - before, MostDecodesPerSeek());
      ExpectFrame(*movie, n, 255);
    }
    // The ring of recent frames makes most steps free.
    EXPECT_LE(movie->DecodedFrameCount() - start, 2 * int64_t(last));
  }
}

// The lambda puts the case name into the test's name, as in
// Video/MovieKinds.ReportsSizeFrameCountAndRate/Mpeg4InAvi, so that a single case can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Video, MovieKinds, ::testing::ValuesIn(kMovies),
                         [](const auto& test) { return std::string(test.param.name); });

// Long key-frame groups in a container whose every seek rewinds to the start:
// steps back replay the packets already read from memory, so they read
// nothing from the file, and reading on after them still lands exactly.
const MovieCase kLongGroups[] = {
    {"Mpeg4InAvi", "long.avi", MovieCodec::Mpeg4, 60, 0, {15, 1}, 250},
    {"Mpeg4WithBFramesInMatroska", "long.mkv", MovieCodec::Mpeg4, 60, 2, {25, 1}, 250},
};

// Inherits Open and the decode bound but not the tests: gtest ties a TEST_P to the suite it names,
// so those of MovieKinds do not run again for these movies.
class LongGroupMovies : public MovieKinds {};

TEST_P(LongGroupMovies, StepsBackwardFromTheEndWithoutReadingTheFile) {
  auto movie = Open();
  ASSERT_TRUE(movie);
  movie->SetRewindOnEverySeekForTesting(true);
  const int32_t last = movie->FrameCount() - 1;
  ASSERT_TRUE(movie->SeekTo(last)) << movie->LastError();
  // Taken after the way to the end has read its packets. That the count stays put all the way back
  // to frame 0 shows that the store still holds the movie from its first packet on.
  const int64_t readsAtTheEnd = movie->PacketsReadCount();
  for (int32_t n = last - 1; n >= 0; --n) {
    SCOPED_TRACE(n);
    int64_t before = movie->DecodedFrameCount();
    ASSERT_TRUE(movie->SeekTo(n)) << movie->LastError();
    EXPECT_LE(movie->DecodedFrameCount() - before, MostDecodesPerSeek());
    ExpectFrame(*movie, n, 255);
  }
  EXPECT_EQ(movie->PacketsReadCount(), readsAtTheEnd);

  // From a replayed run, reading on goes through the stored packets into the file.
  for (int32_t n : {last / 2, 3, last, 70, last - 20}) {
    // With 250 frames these are 124, 3, 249, 70 and 229. Only the landing is checked here, not the
    // cost, as going on past the stored packets may read the file.
    SCOPED_TRACE(n);
    ASSERT_TRUE(movie->SeekTo(n)) << movie->LastError();
    ExpectFrame(*movie, n, 255);
  }
}

// A tight bound keeps only the last groups read: steps back into them are
// replayed, steps beyond them read the file again, and all land exactly.
TEST_P(LongGroupMovies, StepsBackwardWithinATightPacketBound) {
  struct Case {
    size_t bytes;
    bool replays;
  };
  // A bound of 1 byte leaves nothing to replay. The other, 12 << 10 = 12288 bytes, has to hold at
  // least one group but not the whole movie, which the two counts at the end confirm.
  for (Case c : {Case{1, false}, Case{size_t(12) << 10, true}}) {
    SCOPED_TRACE(c.bytes);
    auto movie = Open();
    ASSERT_TRUE(movie);
    movie->SetRewindOnEverySeekForTesting(true);
    // Set before the seek to the end, so that the bound is in force while the packets are being
    // read in.
    movie->SetPacketStoreBytesForTesting(c.bytes);
    const int32_t last = movie->FrameCount() - 1;
    ASSERT_TRUE(movie->SeekTo(last)) << movie->LastError();
    int32_t replayed = 0, reread = 0;
    for (int32_t n = last - 1; n >= 0; --n) {
      SCOPED_TRACE(n);
      int64_t decodedBefore = movie->DecodedFrameCount();
      int64_t readBefore = movie->PacketsReadCount();
      ASSERT_TRUE(movie->SeekTo(n)) << movie->LastError();
      EXPECT_LE(movie->DecodedFrameCount() - decodedBefore, MostDecodesPerSeek());
      ExpectFrame(*movie, n, 255);
      if (movie->DecodedFrameCount() == decodedBefore) continue;  // the ring had it
      // The step decoded something, so its packets came either from memory, leaving the read count
      // unmoved, or from the file. The conditional picks which of the two counters is raised.
      ++(movie->PacketsReadCount() == readBefore ? replayed : reread);
    }
    EXPECT_EQ(replayed > 0, c.replays) << replayed;
    EXPECT_GT(reread, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Video, LongGroupMovies, ::testing::ValuesIn(kLongGroups),
                         [](const auto& test) { return std::string(test.param.name); });

// A codec that keeps alpha and how far the decoded alpha may stray. The lossless ones get 0; Vp8
// is lossy and gets 12, so 84 to 108 pass for an alpha of 96.
struct AlphaCase {
  const char* name;
  const char* file;
  MovieCodec codec;
  int alphaTolerance;
};

void PrintTo(const AlphaCase& c, std::ostream* out) { *out << c.name; }

class AlphaMovies : public MovieFolder, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(AlphaMovies, KeepTheirAlphaPlane) {
  const AlphaCase& c = GetParam();
  MovieFormat format{kWidth, kHeight, {15, 1}, c.codec, true, 4, 0};
  auto movie = OpenMovie(MakeMovie(c.file, format, 10));
  ASSERT_TRUE(movie);
  EXPECT_TRUE(movie->HasAlpha());
  // With a key-frame interval of 4, frames 7, 3 and 9 lie in different groups, so alpha is checked
  // after jumps both ways and not just on the frame the open decoded.
  for (int32_t n : {0, 7, 3, 9}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(movie->SeekTo(n)) << movie->LastError();
    ExpectFrame(*movie, n, kLowerAlpha, c.alphaTolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Video, AlphaMovies,
                         ::testing::Values(AlphaCase{"Ffv1Bgra", "alpha.mkv", MovieCodec::Ffv1, 0},
                                           AlphaCase{"PngRgba", "alpha.mov", MovieCodec::Png, 0},
                                           AlphaCase{"QtrleArgb", "qtrle.mov", MovieCodec::Qtrle, 0},
                                           AlphaCase{"Vp8AlphaInWebm", "alpha.webm", MovieCodec::Vp8, 12}),
                         [](const auto& test) { return std::string(test.param.name); });

// Makes its broken files either from literal bytes or by cutting a good movie short: Head takes
// the front part of a file and Write stores it under a new name.
class MovieErrors : public MovieFolder {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = (dir / name).string();
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string GoodAvi() {
    return MakeMovie("good.avi", MovieFormat{kWidth, kHeight, {15, 1}, MovieCodec::Mpeg4, false, 10, 0}, 60);
  }
  // A count beyond the file's size gives the whole file, which is how callers use SIZE_MAX.
  static std::string Head(const std::string& path, size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.substr(0, bytes);
  }
};

// A sound file: RIFF WAVE, 8-bit mono, 100 samples of silence.
std::string WaveBytes() {
  // Unsigned 8-bit samples are centred on 128, so silence is 0x80 and not 0.
  std::string data(100, '\x80');
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // The RIFF size counts what follows it: 36 bytes of headers and 100 of samples make 136. The
  // header has to be valid, so that the file is refused for its lack of video and not as
  // unreadable.
  return "RIFF" + u32(36 + uint32_t(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(8000) +
         u16(1) + u16(8) + "data" + u32(uint32_t(data.size())) + data;
}

TEST_F(MovieErrors, FilesThatAreNoMoviesGiveAnError) {
  struct Case {
    const char* what;
    std::string path;
    const char* message;
  };
  // Each case must name its path in the error. The cut header is held to no exact reason, only to
  // a message with "movie" in it.
  const Case cases[] = {
      {"missing", (dir / "missing.avi").string(), "Could not open movie"},
      {"empty", Write("empty.avi", ""), "Could not open movie"},
      {"text", Write("notes.avi", "This is not a movie, only a few words of text.\n"), "Could not open movie"},
      {"sound only", Write("sound.wav", WaveBytes()), "has no video"},
      {"cut inside the header", Write("cut.avi", Head(GoodAvi(), 200)), "movie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(MovieDecoder::Open(c.path, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
}

TEST_F(MovieErrors, MoviesLargerThanTheLargestSideAreRefusedWhenOpened) {
  const struct {
    int32_t width, height;
    bool opens;
  } cases[] = {{platform::kMaxMovieSide + 1, 8, false},
               {8, platform::kMaxMovieSide + 1, false},
               {platform::kMaxMovieSide, 8, true}};
  // The limit is inclusive and holds for each side on its own: one pixel more in width or height
  // is refused, a side of exactly the limit opens.
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
    SCOPED_TRACE(size);
    const std::string path = (dir / "large.mov").string();
    std::string error;
    const MovieFormat format{c.width, c.height, {15, 1}, MovieCodec::Png, false, 1, 0};
    ASSERT_TRUE(platform::WriteMovie(
        path, format, 2, [&](int32_t, uint8_t* bgra) { std::memset(bgra, 0x40, size_t(c.width) * c.height * 4); },
        error))
        << error;
    EXPECT_EQ(MovieDecoder::Open(path, error) != nullptr, c.opens) << error;
    if (!c.opens) {
      EXPECT_NE(error.find(size + " pixels; a movie may be at most 4096 x 4096"), std::string::npos) << error;
    }
  }
}

TEST_F(MovieErrors, TruncatedMovieDecodesWhatItHasAndReportsTheRest) {
  // Cut halfway through the frames, which follow the header's "movi" list.
  std::string good = GoodAvi();
  size_t frames = Head(good, SIZE_MAX).find("movi");
  ASSERT_NE(frames, std::string::npos);
  // The cut lies midway between the start of the frame list and the end of the file: a list at
  // byte 4000 of 20000 would be cut at 12000. The header before it stays whole, so the movie still
  // opens.
  auto movie = OpenMovie(Write("half.avi", Head(good, (frames + fs::file_size(good)) / 2)));
  ASSERT_TRUE(movie);
  ASSERT_EQ(movie->FrameCount(), 60);  // as the header says
  ASSERT_TRUE(movie->SeekTo(5)) << movie->LastError();
  // Both frames lie in the lost part. Asking twice shows that one failed seek upsets neither the
  // next error text nor the picture on show.
  for (int32_t n : {59, 58}) {
    EXPECT_FALSE(movie->SeekTo(n));
    EXPECT_NE(movie->LastError().find("frame " + std::to_string(n)), std::string::npos) << movie->LastError();
    ExpectFrame(*movie, 5, 255);  // what was shown stays
  }
  // A step back after the failures must work again and clear the error they left.
  ASSERT_TRUE(movie->SeekTo(4)) << movie->LastError();
  ExpectFrame(*movie, 4, 255);
  EXPECT_EQ(movie->LastError(), "");
}

// A movie cut short plays the frames it holds; what is wrong is said once,
// in the decoder's words with the file's path, and FFmpeg prints nothing of
// its own, which would name no file.
TEST_F(MovieErrors, AMovieCutShortSaysSoWithItsPath) {
  const std::string mkv =
      MakeMovie("good.mkv", MovieFormat{kWidth, kHeight, {15, 1}, MovieCodec::Png, false, 1, 0}, 20);
  const std::string avi = GoodAvi();
  struct Case {
    const char* name;
    std::string path;
    int32_t seekTo;      // a frame the file lacks (-1: none)
    std::string damage;  // how Damage() begins; empty: nothing is wrong
    std::string ending;  // and ends
  };
  const std::string halfMkv = (dir / "half.mkv").string();
  const std::string halfAvi = (dir / "half.avi").string();
  const Case cases[] = {
      {"whole", mkv, -1, "", ""},
      {"Matroska cut in half", Write("half.mkv", Head(mkv, fs::file_size(mkv) / 2)), -1,
       "Movie " + halfMkv + " is cut short or damaged: FFmpeg says \"File ended prematurely\"; it plays the ",
       " frames it holds."},
      {"AVI cut halfway through its frames",
       Write("half.avi", Head(avi, (Head(avi, SIZE_MAX).find("movi") + fs::file_size(avi)) / 2)), 59,
       "Movie " + halfAvi + " is cut short: the file ends before frame ", " of its 60."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStderr();
    // Capturing began before the open, so anything printed while the file is probed, played or
    // searched for a missing frame fails the empty check below.
    auto movie = OpenMovie(c.path);
    ASSERT_TRUE(movie);
    // The cut AVI still declares its 60 frames, so the loop ends at the first one it lacks; the
    // cut Matroska file reports fewer frames from the start.
    for (int32_t n = 0; n < movie->FrameCount(); ++n)
      if (!movie->SeekTo(n)) break;
    // Kept from before the extra seek, to show that another failure does not reword what was
    // found.
    const std::string afterPlaying = movie->Damage();
    if (c.seekTo >= 0) EXPECT_FALSE(movie->SeekTo(c.seekTo));
    // This also ends the capture, which gtest requires before the next case can begin its own.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(movie->Damage().starts_with(c.damage)) << movie->Damage();
    EXPECT_TRUE(movie->Damage().ends_with(c.ending)) << movie->Damage();
    // Needed besides the two checks above, since every string starts and ends with an empty one
    // and a whole movie would pass them whatever Damage() said.
    EXPECT_EQ(movie->Damage().empty(), c.damage.empty()) << movie->Damage();
    EXPECT_EQ(afterPlaying, movie->Damage()) << "said once, as found";
    if (c.seekTo < 0 && !c.damage.empty()) EXPECT_LT(movie->FrameCount(), 20);
  }
}

TEST_F(MovieErrors, FramesOutsideTheMovieAreRefused) {
  auto movie = OpenMovie(GoodAvi());
  ASSERT_TRUE(movie);
  ASSERT_TRUE(movie->SeekTo(2));
  // 60 is one past the last frame. The extremes could overflow arithmetic done on the number ahead
  // of its range check.
  for (int32_t n : {-1, 60, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(movie->SeekTo(n));
    EXPECT_NE(movie->LastError().find("outside movie"), std::string::npos) << movie->LastError();
    ExpectFrame(*movie, 2, 255);
  }
}

TEST_F(MovieErrors, CopyRectChecksItsRectangle) {
  auto movie = OpenMovie(GoodAvi());
  ASSERT_TRUE(movie);
  ASSERT_TRUE(movie->SeekTo(3));
  // A copied row takes 32 * 4 = 128 bytes, so each row of the buffer keeps 72 bytes of 0xEE
  // padding in which an overrun shows.
  const int32_t pitch = 200;
  std::vector<uint8_t> buffer(pitch * 12, 0xEE);
  // The rectangle is 32 by 12 pixels and spans y 26 to 37, across the border at 32 between the
  // stripes and the red, so rows taken from the wrong height would differ.
  ASSERT_TRUE(movie->CopyRect({16, 26, 48, 38}, buffer.data(), pitch));
  for (int32_t y = 0; y < 12; ++y) {
    EXPECT_EQ(0, std::memcmp(buffer.data() + y * pitch, PixelAt(*movie, 16, 26 + y), 32 * 4)) << y;
    EXPECT_EQ(buffer[y * pitch + 32 * 4], 0xEE) << "wrote past the row";
  }
  // In turn: a negative left edge, a right edge one past the frame, a bottom edge one past it, and
  // a rectangle of no width.
  for (platform::IntRect bad : {platform::IntRect{-1, 0, 4, 4}, platform::IntRect{0, 0, kWidth + 1, 1},
                                platform::IntRect{0, 60, 4, kHeight + 1}, platform::IntRect{5, 5, 5, 9}}) {
    EXPECT_FALSE(movie->CopyRect(bad, buffer.data(), pitch));
  }
  // 64 pixels need 256 bytes; the pitch of 255 is a single byte short.
  EXPECT_FALSE(movie->CopyRect({0, 0, 64, 1}, buffer.data(), 64 * 4 - 1));
  EXPECT_FALSE(movie->CopyRect({0, 0, 4, 4}, nullptr, pitch));
}

}  // namespace
