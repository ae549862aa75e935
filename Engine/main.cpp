// The engine program. Start-up is not built yet: the program says so plainly.
#include <cstdio>

int main() {
  std::fprintf(stderr, "game: the engine cannot boot a game yet; there is nothing to play.\n");
  return 1;
}
