/*
 * Tests a name's ending, checking lengths first so the subtraction cannot wrap.
 */
#include "state/declared_names.h"

bool IsProperlyTagged(const std::string& name, const std::string& tag) {
  return name.size() >= tag.size() && name.compare(name.size() - tag.size(), tag.size(), tag) == 0;
}
