// One chunk of a save, its kind chosen by the first byte: the variable,
// string and flag tables, the scene stack, a saved picture, or the looping
// sounds. A chunk that
// passes its savable's check must load without a fatal error of the readers.
#include "archive/archive_picture.h"
#include "archive/cif.h"
#include "fuzz_support.h"
#include "game_state.h"
#include "save/savable_chunk_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (size < 1) return 0;
  const char* const kKeys[] = {CVarTable::kChunkName, CStrTable::kChunkName, EngineFlags::kChunkName,
                               Stack::kChunkName, "PICTURE_SSPIC", LoopingSounds::kChunkName};
  const size_t kind = data[0] % std::size(kKeys);
  fuzz::GameState game((fuzz::Scratch() / "chunks").string());
  auto chunk = std::make_unique<OutputBuffer>(kKeys[kind]);
  if (size > 1) chunk->AppendBytes(data + 1, static_cast<uint32_t>(size - 1));
  SavableChunkStore& store = game.Manager().GameStore();
  store.SetChunk(std::move(chunk), kKeys[kind]);
  try {
    if (kind == 4) {
      Cif archive;
      archive.SetChunkSource(&store);
      LoadArchivePicture(archive, kKeys[kind], "LOADSAVE");
      return 0;
    }
    const Savable* savables[] = {&game.vars, &game.strs, &game.flags, game.stack.get(), nullptr, &game.loops};
    std::string problem;
    if (!savables[kind]->CheckChunk(store, problem)) return 0;
    try {
      const_cast<Savable*>(savables[kind])->OnLoad();
    } catch (const fuzz::FuzzFatal& fatal) {
      if (fatal.module.rfind("MemIterator", 0) == 0)
        fuzz::Finding(std::string("a checked chunk failed while loading: ") + fatal.what());
      throw;
    }
    if (kind == 3) {
      game.stack->LoadPendingScenes();
      game.stack->Update();
    }
  } catch (const fuzz::FuzzFatal&) {
  }
  return 0;
}
