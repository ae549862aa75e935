// A whole save file, listed and its thumbnail shown as the load dialog does,
// then loaded the way a running game loads one: read and checked, then (when
// whole) the game replaced by it. A save that passes the
// checks must load without a fatal error of the data readers.
#include "fuzz_support.h"
#include "game_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string folder = (fuzz::Scratch() / "saves").string();
  fuzz::GameState game(folder);
  platform::ReplaceFileAtomically(folder + "/Fuzz.sav", fuzz::Bytes(data, size));
  // What the load dialog reads of it: the save list and the selected save's thumbnail.
  game.Manager().FillSaveList("LoadList", false);
  game.Manager().SetPendingName("Fuzz");
  (void)game.Manager().GetThumbnailPicture();
  try {
    game.Manager().LoadGame("Fuzz");
  } catch (const fuzz::FuzzFatal& fatal) {
    if (fatal.module.rfind("MemIterator", 0) == 0)
      fuzz::Finding(std::string("a checked save failed while loading: ") + fatal.what());
  }
  return 0;
}
