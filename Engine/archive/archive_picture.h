#pragma once
// A picture packed in an archive tree, decoded and checked against the size
// its file header gives. Surfaces and reference bitmaps load through it.

#include <optional>
#include <string>

#include "platform/image/decode.h"

class Cif;

struct ArchivePicture {
  platform::image::Picture picture;
  bool hasAlpha = false;  // the header's flag, not what the decoder found
};

// An empty tree name means the main tree "CIFTREE". Failures (missing file,
// undecodable data, a size that disagrees with the header) are warnings
// naming the picture and the tree, and answer nothing.
// A missing file's warning says where it was looked for and ends with
// `askedBy`, who wanted it ("scene s1 at [string \"s1\"]:6"), when given.
std::optional<ArchivePicture> LoadArchivePicture(Cif& archive, const std::string& name, const std::string& tree,
                                                 const std::string& askedBy = {});
