// A loose ".CIF" file found beside the archive, a picture decoded.
#include "archive/archive_picture.h"
#include "archive/cif.h"
#include "fuzz_support.h"

// Writes the input as LOOSE.CIF, points an archive at the scratch folder and extracts the file by
// name. The size must agree with the header before a picture is decoded; a FuzzFatal on the way is
// an accepted end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  fuzz::WriteScratchFile("LOOSE.CIF", fuzz::Bytes(data, size));
  try {
    Cif archive;
    archive.SetLooseFiles({true, "", fuzz::Scratch().string() + "/"});
    Cif::FileHeader header;
    const std::optional<std::string> bytes = archive.ExtractFile("CIFTREE", "Loose", &header);
    if (bytes && bytes->size() != header.dataSize) fuzz::Finding("extracted bytes disagree with their header");
    if (bytes && header.kind == Cif::kPictureKind) LoadArchivePicture(archive, "Loose", "");
  } catch (const fuzz::FuzzFatal&) {
  }
  return 0;
}
