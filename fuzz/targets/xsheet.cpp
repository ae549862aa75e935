// A movie sheet read from arbitrary bytes: a sheet that is accepted holds
// what its layer count and frames promise, and writing it gives back bytes
// that read as the same sheet.
#include <string>

#include "fuzz_support.h"
#include "scene/objects/xsheet_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  std::string reason;
  const std::optional<Xsheet> sheet = ParseXsheet(fuzz::Bytes(data, size), reason);
  if (!sheet) {
    if (reason.empty()) fuzz::Finding("a refused sheet gave no reason");
    return 0;
  }
  if (sheet->layerCount < 0 || sheet->layerCount > Xsheet::kMaxLayers || sheet->frameCount < 1 || sheet->rate < 1)
    fuzz::Finding("an accepted sheet has counts out of range");
  if (sheet->entries.size() != static_cast<size_t>(sheet->frameCount) * Xsheet::kEntriesPerFrame)
    fuzz::Finding("an accepted sheet's frames do not match its frame count");
  const std::optional<Xsheet> again = ParseXsheet(WriteXsheet(*sheet), reason);
  if (!again || again->entries != sheet->entries || again->names != sheet->names || again->rate != sheet->rate)
    fuzz::Finding("a written sheet does not read back as itself");
  return 0;
}
