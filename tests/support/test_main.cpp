// The main of every test program: tests run headless and find the source
// tree without depending on how they were started (ctest, by hand, gdb).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("QV_SOURCE_DIR", QV_SOURCE_DIR, 0);
  ::setenv("QV_BINARY_DIR", QV_BINARY_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
