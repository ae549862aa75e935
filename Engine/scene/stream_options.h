#pragma once
// How a stream is begun: when it ends with its parent, whether it takes the
// input that reaches it, whether its end restarts its parent's scene, whether
// it hangs in the UI band, and whether saves keep it. A parent keeps a copy
// per child, which the "SceneStack" chunk stores.

#include <cstdint>

#include "base/mem_iterator.h"
#include "base/output_buffer.h"

struct StreamOptions : public Readable, public Writable {
  enum Ends : int32_t { Manual = 0, WithScene = 1, WithStream = 2 };

  // The options of the environment stream: manual, no flag set, not saved.
  static StreamOptions AllOff();

  // ends (int32), then one byte each: captureInput, restartParent, isUI, saved.
  bool Write(OutputBuffer& out) override;
  bool Read(MemIterator& in) override;
  // The bytes Write gives.
  static constexpr uint32_t kSavedSize = 4 + 4;

  bool operator==(const StreamOptions& other) const {
    return ends == other.ends && captureInput == other.captureInput && restartParent == other.restartParent &&
           isUI == other.isUI && saved == other.saved;
  }

  int32_t ends = Manual;
  bool captureInput = false;
  bool restartParent = false;
  bool isUI = false;
  bool saved = true;
};
