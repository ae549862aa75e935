/*
 * Opening only remembers the mixer's address; nothing here pulls from it.
 */
#include "platform/audio/null/null_output.h"

namespace platform::audio {

bool NullOutput::Open(Mixer& mixer) {
  mixer_ = &mixer;
  return true;
}

}  // namespace platform::audio
