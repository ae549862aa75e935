// The application object's own facts.
#include "shell/engine_app.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "shell/app_load_save_host.h"

namespace {

// "1.2.3.4" as four numbers; missing parts are 0.
std::array<uint16_t, 4> ParseVersion(const std::string& text) {
  std::array<uint16_t, 4> parts{};
  std::istringstream in(text);
  std::string part;
  for (size_t i = 0; i < parts.size() && std::getline(in, part, '.'); ++i)
    parts[i] = static_cast<uint16_t>(std::stoul(part));
  return parts;
}

TEST(EngineAppTest, TheVersionInSaveHeadersIsTheProjectVersion) {
  // QV_PROJECT_VERSION is the build's project version, as written in CMakeLists.txt.
  const std::array<uint16_t, 4> project = ParseVersion(QV_PROJECT_VERSION);
  CEngineApp app;
  EXPECT_EQ(app.fileVersion, project);
  // The save manager writes what its host answers into every header.
  const LoadSaveHost host = MakeAppLoadSaveHost(app);
  ASSERT_TRUE(host.fileVersion);
  EXPECT_EQ(host.fileVersion(), project);
}

}  // namespace
