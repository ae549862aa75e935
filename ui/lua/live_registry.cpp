/*
 * Maps each entered address to the serial of its latest entry, so a lookup succeeds only when both
 * match.
 */
#include "qvui/lua/live_registry.h"

#include <unordered_map>

namespace LiveRegistry {

namespace {

// The map is never freed, so a Remove during static destruction still finds it.
std::unordered_map<const void*, uint64_t>& Entries() {
  static auto* entries = new std::unordered_map<const void*, uint64_t>;
  return *entries;
}

uint64_t g_lastSerial = 0;

}  // namespace

uint64_t Enter(const void* object) {
  const uint64_t serial = ++g_lastSerial;
  Entries()[object] = serial;
  return serial;
}

void Remove(const void* object) { Entries().erase(object); }

bool IsLive(const void* object, uint64_t serial) {
  auto found = Entries().find(object);
  return found != Entries().end() && found->second == serial;
}

}  // namespace LiveRegistry
