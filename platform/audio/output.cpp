/*
 * Holds the virtual destructor, so outputs can be destroyed through the base.
 */
#include "platform/audio/output.h"

namespace platform::audio {

Output::~Output() = default;

}  // namespace platform::audio
