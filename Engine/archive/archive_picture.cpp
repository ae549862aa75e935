/*
 * Extracts a picture's bytes from an archive, decodes them, and returns the pixels only when their
 * size agrees with the entry's header. Each way of failing gives one warning and an empty answer,
 * so a caller need only test the optional. The error, search and place texts belong to the
 * archive's last extraction, so they are read before the archive is asked for anything else.
 */
#include "archive/archive_picture.h"

#include <cstdint>

#include "archive/cif.h"
#include "base/errors.h"

std::optional<ArchivePicture> LoadArchivePicture(Cif& archive, const std::string& name, const std::string& tree,
                                                 const std::string& askedBy) {
  const std::string treeName = tree.empty() ? "CIFTREE" : tree;
  Cif::FileHeader header;
  std::optional<std::string> data = archive.ExtractFile(treeName, name, &header, Cif::Content::kPicture);
  const std::string caller = askedBy.empty() ? "" : "; asked for by " + askedBy;
  // A picture that is there but broken is named with what is wrong with it.
  if (!data && !archive.LastFileMissing()) {
    ReportWarning(Format("Could not load picture %s from tree %s: %s", name.c_str(), treeName.c_str(),
                         archive.LastError().c_str()) +
                  caller);
    return std::nullopt;
  }
  if (!data) {
    // LastSearch() holds text only after a file was found nowhere, so it is added to this warning
    // alone.
    ReportWarning(Format("Initialization error - could not extract file %s from tree %s: %s", name.c_str(),
                         treeName.c_str(), (archive.LastError() + archive.LastSearch()).c_str()) +
                  caller);
    return std::nullopt;
  }
  ArchivePicture result;
  std::string error;
  if (!platform::image::DecodePicture(*data, result.picture, &error)) {
    ReportWarning(Format("Could not load picture %s from tree %s: %s - file %s", name.c_str(), treeName.c_str(),
                         error.c_str(), archive.LastPlace().c_str()) +
                  caller);
    return std::nullopt;
  }
  // The pixels decide how much is read; a header that disagrees marks a broken file.
  const platform::image::Picture& picture = result.picture;
  // Both sides are compared in 64 bits, so a header width of 0xFFFFFFFF stays 4294967295 and
  // cannot match a picture width of -1.
  if (static_cast<int64_t>(header.width) != picture.width || static_cast<int64_t>(header.height) != picture.height) {
    ReportWarning(Format("Picture %s in tree %s is %dx%d but its header says %ux%u - file %s", name.c_str(),
                         treeName.c_str(), picture.width, picture.height, header.width, header.height,
                         archive.LastPlace().c_str()) +
                  caller);
    return std::nullopt;
  }
  // Any non-zero flag counts as alpha.
  result.hasAlpha = header.flag != 0;
  return result;
}
