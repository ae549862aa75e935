// The attic file's chunk list: read, written back and read again the same.
#include "base/output_buffer.h"
#include "fuzz_support.h"
#include "save/savable_chunk_store.h"

// Reads the input into a chunk store, where a refusal must leave no chunks and give a reason. An
// accepted list is written to a buffer and read into a second store; the two are compared by their
// keys, not by chunk contents.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  SavableChunkStore store;
  std::string error;
  if (!store.ReadChunkList(fuzz::Bytes(data, size), error)) {
    if (store.Size() != 0 || error.empty()) fuzz::Finding("a refused list left chunks or gave no reason");
    return 0;
  }
  OutputBuffer written("attic");
  store.AppendChunkList(written);
  SavableChunkStore again;
  if (!again.ReadChunkList(std::string_view(reinterpret_cast<const char*>(written.Data()), written.Length()), error))
    fuzz::Finding("a list written back cannot be read: " + error);
  if (again.Keys() != store.Keys()) fuzz::Finding("a list written back has other keys");
  return 0;
}
