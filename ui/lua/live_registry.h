#pragma once
// The registry of things that scripts reach through handles after the program
// may have freed them: panels, scene objects, particle stages and physics
// cells. Each entry is an address with a serial number given when it was
// entered; a handle keeps both, so a handle that outlived its object (or whose
// address was reused by a new one) is recognised as dead. One registry serves
// the library and the program.

#include <cstdint>

namespace LiveRegistry {

// Enters `object` with a new serial number and answers it.
uint64_t Enter(const void* object);
// `object` is gone.
void Remove(const void* object);
// Whether `object` is entered with that serial.
bool IsLive(const void* object, uint64_t serial);

}  // namespace LiveRegistry
