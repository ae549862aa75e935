// The players' chunks of a save, the kind chosen by the first byte: the
// current player's name ("PlayerChar") or a player's tasks, journal and
// inventory ("Keeper_PlayerData"). A store that passes the check must load
// without a fatal error of the readers.
#include "fuzz_support.h"
#include "game_state.h"
#include "players_state.h"
#include "save/savable_chunk_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (size < 1) return 0;
  const char* const kKeys[] = {PlayerManager::kChunkName, "Keeper_PlayerData"};
  const size_t kind = data[0] % std::size(kKeys);
  fuzz::GameState game((fuzz::Scratch() / "player_chunks").string());
  fuzz::PlayersState state(game);
  SavableChunkStore& store = game.Manager().GameStore();
  auto chunk = std::make_unique<OutputBuffer>(kKeys[kind]);
  if (size > 1) chunk->AppendBytes(data + 1, static_cast<uint32_t>(size - 1));
  store.SetChunk(std::move(chunk), kKeys[kind]);
  if (kind != 0) {
    auto current = std::make_unique<OutputBuffer>(PlayerManager::kChunkName);
    *current << std::string("Keeper");
    store.SetChunk(std::move(current), PlayerManager::kChunkName);
  }
  try {
    std::string problem;
    if (!state.players->CheckChunk(store, problem)) return 0;
    try {
      state.players->OnLoad();
    } catch (const fuzz::FuzzFatal& fatal) {
      // No player's tree exists here: the switch that ends the load fails.
      if (fatal.module.rfind("MemIterator", 0) == 0 || fatal.module.rfind("Inventory", 0) == 0)
        fuzz::Finding(std::string("a checked chunk failed while loading: ") + fatal.what());
      throw;
    }
  } catch (const fuzz::FuzzFatal&) {
  }
  return 0;
}
