/*
 * Stores the options as one int32 and four flags, read back in the order they were written.
 */
#include "scene/stream_options.h"

StreamOptions StreamOptions::AllOff() {
  StreamOptions options;
  // The other defaults are already manual and false.
  options.saved = false;
  return options;
}

bool StreamOptions::Write(OutputBuffer& out) {
  out << ends << captureInput << restartParent << isUI << saved;
  return true;
}

bool StreamOptions::Read(MemIterator& in) {
  in >> ends >> captureInput >> restartParent >> isUI >> saved;
  return true;
}
