/*
 * Drives a Sprite on a RecordingDevice and checks what that device logged. A table of Begin and
 * End sequences is compared with the begins and ends that got through, and two further tests read
 * the logged draws for the mode and transform they carried. Each test makes its own device, so
 * neither log nor sprite state passes between them.
 */
#include "platform/gfx/sprite.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"

namespace platform::gfx {
namespace {

using recording::RecordingDevice;

// What reached the backend, as "begin alpha", "begin opaque", "end".
std::vector<std::string> RealCalls(const RecordingDevice& device) {
  std::vector<std::string> calls;
  // Calls of other kinds are skipped; the rest keep their order.
  for (const auto& call : device.Calls()) {
    if (const auto* begun = std::get_if<recording::SpriteBegun>(&call))
      calls.push_back(begun->mode == SpriteMode::Alpha ? "begin alpha" : "begin opaque");
    else if (std::holds_alternative<recording::SpriteEnded>(call))
      calls.push_back("end");
  }
  return calls;
}

enum class Step { BeginAlpha, BeginOpaque, End };

struct WrapperCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> expected;
  // Checked apart from the calls, as the log alone does not show the sprite's own flag.
  bool begunAfter;
};

// Failures name the case rather than dump its bytes.
void PrintTo(const WrapperCase& c, std::ostream* os) { *os << c.name; }

class SpriteWrapperTest : public ::testing::TestWithParam<WrapperCase> {};

TEST_P(SpriteWrapperTest, PassesOnlyRealChanges) {
  RecordingDevice device;
  Sprite& sprite = device.GetSprite();
  for (Step step : GetParam().steps) {
    if (step == Step::End)
      sprite.End();
    else
      sprite.Begin(step == Step::BeginAlpha ? SpriteMode::Alpha : SpriteMode::Opaque);
  }
  EXPECT_EQ(RealCalls(device), GetParam().expected);
  EXPECT_EQ(sprite.IsBegun(), GetParam().begunAfter);
}

// The closing lambda puts each case's name into the test's name, so googletest needs names that
// are unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, SpriteWrapperTest,
    ::testing::Values(
        WrapperCase{"BeginTwiceSameMode", {Step::BeginAlpha, Step::BeginAlpha}, {"begin alpha"}, true},
        WrapperCase{"OtherModeRestarts",
                    {Step::BeginAlpha, Step::BeginOpaque},
                    {"begin alpha", "end", "begin opaque"},
                    true},
        WrapperCase{"EndWithoutBegin", {Step::End}, {}, false},
        WrapperCase{"EndTwice", {Step::BeginOpaque, Step::End, Step::End}, {"begin opaque", "end"}, false},
        WrapperCase{"BeginAfterEnd",
                    {Step::BeginOpaque, Step::End, Step::BeginOpaque},
                    {"begin opaque", "end", "begin opaque"},
                    true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SpriteTest, DrawsOnlyWhileBegunAndInTheCurrentMode) {
  RecordingDevice device;
  auto texture = device.CreateTexture({8, 8}, Pool::Managed);
  ASSERT_TRUE(texture);
  Sprite& sprite = device.GetSprite();
  EXPECT_FALSE(sprite.Draw(*texture, nullptr, {}, 0xFFFFFFFF));

  sprite.Begin(SpriteMode::Alpha);
  // Switches mode with no End between, so a draw logged as Alpha would mean the old mode had
  // stuck.
  sprite.Begin(SpriteMode::Opaque);
  EXPECT_TRUE(sprite.Draw(*texture, nullptr, {}, 0xFFFFFFFF));
  sprite.End();
  EXPECT_FALSE(sprite.Draw(*texture, nullptr, {}, 0xFFFFFFFF));

  const auto draws = device.CallsOf<recording::SpriteDrawn>();
  // Three draws were tried; one entry shows that the two refused ones never reached the log.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].mode, SpriteMode::Opaque);
}

TEST(SpriteTest, TransformOutlivesEndAndBegin) {
  RecordingDevice device;
  auto texture = device.CreateTexture({8, 8}, Pool::Managed);
  Sprite& sprite = device.GetSprite();
  const Matrix moved = MatrixTranslation(5, 6, 0);
  // Set before the first Begin, so it must survive an End and a change of mode to reach the draw.
  sprite.SetTransform(moved);
  sprite.Begin(SpriteMode::Alpha);
  sprite.End();
  sprite.Begin(SpriteMode::Opaque);
  ASSERT_TRUE(sprite.Draw(*texture, nullptr, {}, 0xFFFFFFFF));
  EXPECT_TRUE(MatrixBytesEqual(device.CallsOf<recording::SpriteDrawn>().at(0).transform, moved));
}

}  // namespace
}  // namespace platform::gfx
