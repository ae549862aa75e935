#include "state/declared_names.h"

#include "save/mem_iterator.h"
#include "shell/errors.h"

bool IsProperlyTagged(const std::string& name, const std::string& tag) {
  return name.size() >= tag.size() && name.compare(name.size() - tag.size(), tag.size(), tag) == 0;
}

int32_t ReadRecordCount(MemIterator& in, uint32_t minRecordBytes) {
  const int32_t count = in.ReadInt();
  if (count < 0 || uint64_t(count) * minRecordBytes > in.Remaining())
    FatalError("MemIterator::operator>>", "Incorrect AR size: " + in.Name());
  return count;
}
