#pragma once
// A save file as a whole: the header block (see SaveHeader), the 48-byte
// game-flow record, the chunk list. Files are built completely in memory and
// read completely into memory, so a save that cannot be written leaves the old
// file alone and a load is checked before anything of the running game changes.

#include <string>
#include <string_view>

#include "base/game_flow_record.h"
#include "save/savable_chunk_store.h"
#include "save/save_header.h"

class OutputBuffer;

struct SaveFile {
  static constexpr uint32_t kGameFlowOffset = SaveHeader::kBlockSize;
  static constexpr uint32_t kChunkListOffset = kGameFlowOffset + GAMEFLOW::kRecordSize;

  SaveHeader header;
  GAMEFLOW gameFlow;
  SavableChunkStore chunks;
};

void WriteSaveFile(OutputBuffer& out, const SaveHeader& header, const GAMEFLOW& gameFlow,
                   const SavableChunkStore& chunks);

// Reads the header block at the start of `bytes`; it belongs to this game when
// its title is `title` as a header stores it (compared with case). False with
// `problem` set otherwise.
bool ReadSaveHeaderBlock(std::string_view bytes, const std::string& title, SaveHeader& header, std::string& problem);

// Reads a whole save file. False with `problem` set when any part is missing,
// malformed or followed by stray bytes; `out` is then partly filled.
bool ReadSaveFile(std::string_view bytes, const std::string& title, SaveFile& out, std::string& problem);
