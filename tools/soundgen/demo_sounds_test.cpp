// The shore chapter's sounds: each as long as the game expects, inside the
// 8-bit range with room to spare (a clipped wave buzzes), and without a
// click where it starts and ends; the surf, which loops, joins its own start.
#include "demo_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct Case {
  const char* name;
  std::vector<uint8_t> (*make)();
  double seconds;
  bool loops;
};

constexpr int kSilence = 128;
// Sample steps above this are heard as clicks.
constexpr int kLargestStep = 40;

TEST(ShoreSounds, FitTheirRangeAndStartAndEndWithoutAClick) {
  const Case cases[] = {{"Surf", &demo_sounds::Surf, demo_sounds::kSurfSeconds, true},
                        {"Whistle", &demo_sounds::Whistle, demo_sounds::kWhistleSeconds, false},
                        {"GullCry", &demo_sounds::GullCry, demo_sounds::kGullCrySeconds, false},
                        {"KeeperNest", &demo_sounds::KeeperNest, demo_sounds::kKeeperNestSeconds, false},
                        {"KeeperNotYet", &demo_sounds::KeeperNotYet, demo_sounds::kKeeperNotYetSeconds, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> samples = c.make();
    ASSERT_NEAR(double(samples.size()), demo_sounds::kShoreRate * c.seconds, 1.0);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_GT(*low, 8) << "clipped below";
    EXPECT_LT(*high, 248) << "clipped above";
    EXPECT_GT(*high - *low, 60) << "loud enough to be heard";
    if (c.loops) {
      EXPECT_LE(std::abs(int(samples.front()) - int(samples.back())), kLargestStep) << "the loop's seam";
    } else {
      EXPECT_LE(std::abs(int(samples.front()) - kSilence), 2);
      EXPECT_LE(std::abs(int(samples.back()) - kSilence), 8);
    }
  }
}

}  // namespace
