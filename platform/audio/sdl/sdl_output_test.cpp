#include "platform/audio/sdl/sdl_output.h"

#include <gtest/gtest.h>

#include "platform/audio/mixer.h"

namespace platform::audio {
namespace {

// The tests run on SDL's dummy audio driver, as headless games do.
TEST(SdlOutput, OpensAndClosesTheDeviceTwice) {
  Mixer mixer;
  std::unique_ptr<Output> output = CreateSdlOutput();
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(output->Open(mixer)) << output->Error();
    EXPECT_NE(output->Description().find("dummy"), std::string::npos) << output->Description();
    output->Close();
  }
}

}  // namespace
}  // namespace platform::audio
