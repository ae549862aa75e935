/*
 * Keeps a movie's current frame and the time it is due, and has the decoder fetch a picture only
 * when DoFrame asks. Moving with Goto or NextFrame pushes the due time on through FrameAdvanced,
 * and Wait compares that time with the engine clock. Frames count from 1 here and from 0 in the
 * decoder, so the number shifts by one at each crossing.
 */
#include "render/bink_handle.h"

#include <algorithm>

#include "base/engine_clock.h"
#include "platform/video/movie_decoder.h"

namespace {

constexpr int32_t kFullVolume = 32768;

}  // namespace

std::unique_ptr<BinkHandle> BinkHandle::Open(const std::string& path, std::string& error) {
  std::unique_ptr<platform::MovieDecoder> decoder = platform::MovieDecoder::Open(path, error);
  if (!decoder) return nullptr;
  std::unique_ptr<BinkHandle> handle(new BinkHandle(std::move(decoder)));
  handle->Pause(false);
  return handle;
}

BinkHandle::BinkHandle(std::unique_ptr<platform::MovieDecoder> decoder) : decoder_(std::move(decoder)) {}

BinkHandle::~BinkHandle() = default;

const std::string& BinkHandle::Path() const { return decoder_->Path(); }
const std::string& BinkHandle::Damage() const { return decoder_->Damage(); }
int32_t BinkHandle::Width() const { return decoder_->Width(); }
int32_t BinkHandle::Height() const { return decoder_->Height(); }
int32_t BinkHandle::Frames() const { return decoder_->FrameCount(); }
platform::FrameRate BinkHandle::Rate() const { return decoder_->Rate(); }
bool BinkHandle::HasAlpha() const { return decoder_->HasAlpha(); }
int32_t BinkHandle::DecodedFrame() const { return decoder_->CurrentFrame() + 1; }

void BinkHandle::Pause(bool paused) {
  // Only a real change from paused to running sets the due time; unpausing a running movie leaves
  // its timing alone.
  if (!paused && paused_) due_ = GetEngineTime() * static_cast<uint64_t>(Rate().numerator);
  paused_ = paused;
}

void BinkHandle::Goto(int32_t frame) {
  frame_ = std::clamp(frame, 1, Frames());
  FrameAdvanced();
}

void BinkHandle::NextFrame() {
  frame_ = frame_ < Frames() ? frame_ + 1 : 1;
  FrameAdvanced();
}

void BinkHandle::FrameAdvanced() {
  if (paused_) return;  // resuming makes the frame due then
  const uint64_t now = GetEngineTime() * static_cast<uint64_t>(Rate().numerator);
  // At 30/1 frames a second the unit is a thirtieth of a millisecond, so a frame adds 1000 units,
  // 33 1/3 ms without rounding. Taking the later of due time and now drops any lag: a frame due at
  // 1000 ms but passed at 1200 ms puts the next at about 1233 ms.
  due_ = std::max(due_, now) + 1000 * static_cast<uint64_t>(Rate().denominator);
}

// A frame the decoder already holds is not sought again.
bool BinkHandle::DoFrame() { return decoder_->CurrentFrame() == frame_ - 1 || decoder_->SeekTo(frame_ - 1); }

bool BinkHandle::Wait() const {
  return paused_ || GetEngineTime() * static_cast<uint64_t>(Rate().numerator) < due_;
}

bool BinkHandle::CopyToBufferRect(const platform::IntRect& source, uint32_t* destination, int32_t pitch) const {
  return decoder_->CopyRect(source, reinterpret_cast<uint8_t*>(destination), pitch);
}

void BinkHandle::SetVolume(int32_t volume) { volume_ = std::clamp(volume, 0, kFullVolume); }
