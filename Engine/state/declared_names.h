#pragma once
// What the game-state tables share about their names and chunks.

#include <cstdint>
#include <string>

class MemIterator;

// Whether a declared name ends with its table's tag ("_FL", "_VT", "_ST"),
// compared byte for byte; a name shorter than the tag never does.
bool IsProperlyTagged(const std::string& name, const std::string& tag);

// The record count at the start of a table chunk. A negative count, or one
// whose records (each at least minRecordBytes) cannot fit in what remains, is
// short data: the iterator's fatal error, before anything is read or made.
int32_t ReadRecordCount(MemIterator& in, uint32_t minRecordBytes);
