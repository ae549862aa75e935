/*
 * Writes and reads a save file as three parts laid end to end. Reading tests that the bytes of a
 * fixed-size part are present before parsing it, and stops at the first problem.
 */
#include "save/save_file.h"

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/output_buffer.h"

void WriteSaveFile(OutputBuffer& out, const SaveHeader& header, const GAMEFLOW& gameFlow,
                   const SavableChunkStore& chunks) {
  header.Write(out);
  gameFlow.Write(out);
  chunks.AppendChunkList(out);
}

bool ReadSaveHeaderBlock(std::string_view bytes, const std::string& title, SaveHeader& header, std::string& problem) {
  if (bytes.size() < SaveHeader::kBlockSize) {
    problem = Format("Failed to read saved game header: the file ends after %zu of its %u bytes", bytes.size(),
                     SaveHeader::kBlockSize);
    return false;
  }
  MemIterator in(bytes.data(), SaveHeader::kBlockSize, "save file header");
  header.Read(in);
  // The expected title is cut to 63 characters just as the written one was, so a longer game title
  // still matches its own files.
  if (header.title != SaveHeader::StoredTitle(title)) {
    problem = Format("Failed to read saved game header: it belongs to the game '%s', not '%s'", header.title.c_str(),
                     SaveHeader::StoredTitle(title).c_str());
    return false;
  }
  return true;
}

bool ReadSaveFile(std::string_view bytes, const std::string& title, SaveFile& out, std::string& problem) {
  if (!ReadSaveHeaderBlock(bytes, title, out.header, problem)) return false;
  if (bytes.size() < SaveFile::kChunkListOffset) {
    problem = Format("Failed to read gameflow struct from file: the file ends after %zu bytes", bytes.size());
    return false;
  }
  MemIterator in(bytes.data() + SaveFile::kGameFlowOffset, GAMEFLOW::kRecordSize, "gameflow struct");
  out.gameFlow.Read(in);
  std::string listProblem;
  // The list gets all bytes after the record, so a single stray byte at the end is refused here.
  // By this point the header and gameFlow of out have already been overwritten.
  if (!out.chunks.ReadChunkList(bytes.substr(SaveFile::kChunkListOffset), listProblem)) {
    problem = "chunk list: " + listProblem;
    return false;
  }
  return true;
}
