// Runs saved scene scripts (fuzz/scripts/*.lua, the text of past findings)
// in the fuzz target's world, each for the frames its first line asks for
// ("-- frames N"). A finding aborts; a script that ends the game with a
// fatal error is told, and passes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script_actions.h"
#include "script_world.h"

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path given = argv[i];
    if (std::filesystem::is_directory(given)) {
      for (const auto& entry : std::filesystem::directory_iterator(given))
        if (entry.path().extension() == ".lua") files.push_back(entry.path());
    } else {
      files.push_back(given);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no scripts\n");
    return 2;
  }
  fuzz::ScriptWorld world;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
      return 2;
    }
    const std::string lua{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const fuzz::ScriptOutcome outcome = world.Run(lua, fuzz::FramesOf(lua, 30));
    std::fprintf(stderr, "%s: %s%s\n", file.filename().c_str(), outcome.fatal ? "ended: " : "ran",
                 outcome.fatal ? (outcome.fatalModule + ": " + outcome.fatalMessage).c_str() : "");
  }
  std::printf("%zu scripts\n", files.size());
  return 0;
}
