// A reference bitmap: one byte for the file header's alpha flag, then the
// picture, packed into a tree as the archive holds it, loaded through the
// cache and read the ways scenes read it.
#include <optional>

#include "archive/cif.h"
#include "cif_writer.h"
#include "fuzz_support.h"
#include "platform/image/picture_header.h"
#include "scene/ref_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (size < 1) return 0;
  const std::string_view picture = fuzz::Bytes(data + 1, size - 1);
  cifpack::PackedFile file{"REF", {}, std::string(picture)};
  file.header.kind = Cif::kPictureKind;
  file.header.flag = data[0];
  platform::image::PictureHeader header;
  if (platform::image::ReadPictureHeader(picture, header)) {
    file.header.width = static_cast<uint32_t>(header.width);
    file.header.height = static_cast<uint32_t>(header.height);
  }
  std::string error;
  const std::optional<std::string> tree = cifpack::TreeBytes({file}, error);
  if (!tree) return 0;
  try {
    Cif archive;
    if (!archive.LoadTree(fuzz::WriteScratchFile("REFTREE.DAT", *tree), true)) return 0;
    RefFile::Cache cache;
    RefFile* ref = RefFile::Get(&cache, &archive, "REF", "REFTREE");
    if (ref) {
      uint64_t opaque = 0;
      for (int64_t p : {-1, 0, 1, 7, 1000})
        for (auto mode : {RefFile::Addressing::Wrap, RefFile::Addressing::Clamp})
          opaque += ref->IsOpaqueAt(mode, p, p * 3) ? 1 : 0;
      if (!ref->IsEmpty() && !ref->HasAlpha() && opaque != 10)
        fuzz::Finding("a picture without alpha has a transparent pixel");
      RefFile::ColorCounts counts;
      ref->SampleArea(counts, RefFile::Addressing::Clamp, -2, -2, 40, 40);
      uint64_t total = 0;
      for (const auto& entry : counts) total += entry.second;
      if (!ref->IsEmpty() && total != 42u * 42u) fuzz::Finding("a sampled area did not count every pixel");
      RefFile::Release(&cache, ref);
    }
  } catch (const fuzz::FuzzFatal&) {
    // The reader refused the file: what it holds is let go with the cache.
  }
  return 0;
}
