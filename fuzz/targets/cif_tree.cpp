// A CIF tree file: its directory, then every file in it, pictures decoded.
#include "archive/archive_picture.h"
#include "archive/cif.h"
#include "fuzz_support.h"

// Writes the input as a tree file, loads it and extracts each name it lists, checking sizes
// against headers. A refused tree ends the run early, and a FuzzFatal leaves the loop, so the
// names after it are not tried.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  try {
    Cif archive;
    if (!archive.LoadTree(fuzz::WriteScratchFile("FUZZTREE.DAT", fuzz::Bytes(data, size)), true)) return 0;
    for (const std::string& name : archive.FileNames("FUZZTREE")) {
      Cif::FileHeader header;
      const std::optional<std::string> bytes = archive.ExtractFile("FUZZTREE", name, &header);
      if (bytes && bytes->size() != header.dataSize) fuzz::Finding("extracted bytes disagree with their header");
      if (bytes && header.kind == Cif::kPictureKind) LoadArchivePicture(archive, name, "FUZZTREE");
    }
  } catch (const fuzz::FuzzFatal&) {
  }
  return 0;
}
