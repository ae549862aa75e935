/*
 * Plays a movie by moving decoded frames from a BinkHandle into a surface that Render draws. Open
 * finds the file, creates the surface and calls Start, which sets the range and decodes the first
 * frame; Resume then starts the clock. Each Update shows the frame that is due, moves the handle
 * on to the next one and lets the sound follow. While a movie plays, the handle is therefore
 * usually a frame ahead of currentFrame_, the frame last taken up for the surface, and
 * lastDecoded_ tells whether that frame still has to be decoded.
 */
#include "render/bink_movie.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/errors.h"
#include "base/names.h"
#include "base/settings.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "render/surface.h"

using platform::IntRect;

namespace {

constexpr int32_t kFullVolume = 32768;

// Shared by all movies: each Open clears it first, so a message has to be read before the next
// Open.
std::string g_lastError;

bool IsEmptyRect(const IntRect& r) { return r.Width() <= 0 || r.Height() <= 0; }

// A volume kept in 0 .. 1; NaN is silence, not whatever the conversion makes of it.
double Share(double volume) { return volume > 0 ? std::min(volume, 1.0) : 0.0; }

}  // namespace

std::string BinkMovie::FindFile(const Settings& settings, const std::string& name) {
  if (!IsPlainPathName(name)) return {};
  for (const std::string& folder : {settings.hdDrive + settings.hdVideoPath, settings.cdDrive + settings.cdVideoPath}) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path = platform::ResolvePath(path + name + ".BIK");
    if (platform::IsRegularFile(path)) return path;
  }
  return {};
}

std::unique_ptr<BinkMovie> BinkMovie::Open(const SurfaceContextPtr& surfaces, const Settings& settings,
                                           const std::string& name, const IntRect* source, const IntRect* onScreen) {
  g_lastError.clear();
  const std::string path = FindFile(settings, name);
  if (path.empty()) {
    g_lastError = "Missing file " + name + ". (looked for " + name + ".BIK in " +
                  DescribeHdAndCdFolders(settings.hdDrive + settings.hdVideoPath,
                                         settings.cdDrive + settings.cdVideoPath) +
                  ")";
    return nullptr;
  }
  std::unique_ptr<BinkMovie> movie(new (std::nothrow) BinkMovie());
  if (!movie) FatalError("Bink Movie", "Could not allocate memory.");
  movie->bink_ = BinkHandle::Open(path, g_lastError);
  if (!movie->bink_) return nullptr;
  // The handle opens with its clock running. Stopping it makes Wait hold the first frame until
  // Resume.
  movie->bink_->Pause(true);
  movie->name_ = MakeUpperCopy(name);
  BinkHandle& bink = *movie->bink_;
  // A single picture never changes: it can live in the managed pool.
  movie->surface_ = Surface::CreateEmpty(
      surfaces, bink.Width(), bink.Height(), "Bink Movie - " + movie->name_, bink.HasAlpha(),
      bink.Frames() == 1 ? platform::gfx::Pool::Managed : platform::gfx::Pool::Default);
  // Start copies the first frame into the surface, so the surface has to exist by now.
  if (!movie->Start(source, onScreen, 1, kFirstFrame, kLastFrame)) {
    g_lastError = "Could not decode the first frame of " + path + ".";
    return nullptr;
  }
  return movie;
}

const std::string& BinkMovie::GetLastError() { return g_lastError; }

bool BinkMovie::TestSurfaceTypes(platform::gfx::Device& device) {
  constexpr platform::gfx::Size kTestSize{128, 128};
  // Surfaces with and without alpha are made of the same textures; both are
  // tried all the same, each as a movie's surface would be.
  for (const char* name : {"Bink Plain Test Surface", "Bink Alpha Test Surface"}) {
    std::string error;
    std::unique_ptr<platform::gfx::Texture> texture =
        device.CreateTexture(kTestSize, platform::gfx::Pool::Default, &error);
    if (!texture) {
      WriteDebugLog(std::string(name) + ": " + error);
      return false;
    }
    const platform::gfx::Texture::LockedRect locked = texture->Lock(texture->Bounds());
    if (!locked.bits) return false;
    // Decoded pixels are written as 32-bit values, so a row needs at least 128 * 4 = 512 bytes and
    // a pitch that is a whole number of pixels.
    const bool rowsOfPixels = locked.pitch >= kTestSize.width * 4 && locked.pitch % 4 == 0;
    // Unlock comes first in the test so that the texture is unlocked even when its pitch is
    // unsuitable.
    if (!texture->Unlock() || !rowsOfPixels) return false;
  }
  return true;
}

int32_t BinkMovie::LibraryFrame(int32_t frame, int32_t frameCount) {
  // Must come before the test for negative numbers, which would turn -2 into the first frame. In a
  // movie of 100 frames, 0 gives 1, 99 and 250 give 100, and -1 or -5 give 1. The sum below is
  // made in 64 bits so that the largest int32_t does not overflow.
  if (frame == kLastFrame) return frameCount;
  if (frame < 0) return 1;
  return static_cast<int32_t>(std::min<int64_t>(int64_t{frame} + 1, frameCount));
}

BinkMovie::BinkMovie() = default;

BinkMovie::~BinkMovie() = default;

bool BinkMovie::OnLostDevice() { return surface_ ? surface_->OnLostDevice() : true; }

bool BinkMovie::OnResetDevice() {
  if (!surface_) return true;
  surface_->OnResetDevice();
  // The handle's picture outlives the device reset, so copying it again is enough and nothing is
  // decoded.
  if (surface_->ContentsLost()) CopyFrame();
  return true;
}

bool BinkMovie::DecodeFrame(bool tolerateFailure) {
  if (lastDecoded_ != bink_->FrameNum() && !bink_->DoFrame() && !tolerateFailure) return false;
  const bool copied = CopyFrame();
  // Records currentFrame_, not the handle's number, so UpdateFrames and Seek set currentFrame_
  // from the handle before they call this.
  lastDecoded_ = currentFrame_;
  return copied || tolerateFailure;
}

bool BinkMovie::CopyFrame() {
  bool copied = true;
  const bool written = surface_->WriteInto(source_, [&](const Surface::LockedPart& part) {
    // The copy stands before `&& copied` so that it still runs for later parts after one has
    // failed, while the failure is remembered.
    copied = bink_->CopyToBufferRect(part.rect, part.bits, part.pitch) && copied;
  });
  return written && copied;
}

bool BinkMovie::Update(bool noAdvance) {
  // Frames go first, so that the sound follows the position the handle has after this update.
  const bool playing = UpdateFrames(noAdvance);
  if (sound_ && bink_) {
    const std::string warning = sound_->Follow(GetCurrentFrame(), noAdvance || paused_);
    if (!warning.empty()) ReportWarning("Bink Movie", warning);
  }
  // A file cut short or damaged plays what it holds, and says so once.
  if (bink_ && !damageReported_ && !bink_->Damage().empty()) {
    damageReported_ = true;
    ReportWarning("Bink Movie", bink_->Damage());
  }
  return playing;
}

bool BinkMovie::UpdateFrames(bool noAdvance) {
  if (!bink_) return false;
  // The picture still holds the frame the surface had; the handle may have moved on.
  if (surface_->ContentsLost()) CopyFrame();
  // Wait is also true while the handle is paused, so a stopped or finished movie goes no further
  // than this.
  if (noAdvance || bink_->Wait()) return playing_;
  // Taken before the handle moves on below, since the decoding and the test for the last frame are
  // about the frame due now.
  currentFrame_ = bink_->FrameNum();
  if (!IsFrameReady()) DecodeFrame(false);
  // plays_ counts the plays already completed. With maxPlays_ 3 it is 0, 1 and 2 on reaching the
  // last frame, and the third time ends the movie; with 1 the first time does. A maxPlays_ of 0
  // never gets in here and repeats without end.
  if (maxPlays_ > 0 && plays_ >= maxPlays_ - 1 && currentFrame_ == lastFrame_) {
    plays_ = 0;
    finished_ = true;
    playing_ = false;
    bink_->Pause(true);
    // Reached when the decoding above failed. The clock is now stopped and no later update would
    // try again, so the frame is settled here, with the older picture if need be.
    if (currentFrame_ != lastDecoded_) DecodeFrame(true);
  } else if (playing_) {
    if (currentFrame_ == lastFrame_) {
      Rewind();
      ++plays_;
    } else if (forward_) {
      // From a position past lastFrame_, NextFrame runs to the movie's end, wraps to frame 1 and
      // so still meets lastFrame_.
      bink_->NextFrame();
    } else {
      // Below the range a backward play comes round from the end, as a forward one does from the start.
      bink_->Goto(currentFrame_ > 1 ? currentFrame_ - 1 : bink_->Frames());
    }
  }
  return playing_;
}

void BinkMovie::Render(platform::gfx::Color color, const platform::Matrix& transform) {
  // lastDecoded_ is -1 until a frame has been handled, which keeps an unfilled surface from being
  // drawn.
  if (!visible_ || !surface_ || lastDecoded_ < 1) return;
  surface_->Render(onScreen_, source_, transform, color);
  lastShown_ = lastDecoded_;
}

void BinkMovie::SetRects(const IntRect* source, const IntRect* onScreen) {
  if (source) source_ = SourceFor(*source);
  if (onScreen) onScreen_ = *onScreen;
}

IntRect BinkMovie::SourceFor(const IntRect& source) const {
  return IsEmptyRect(source) && surface_ ? surface_->FullRect() : source;
}

void BinkMovie::SetVisible(bool visible) {
  if (visible && !visible_ && bink_ && !IsFrameReady()) DecodeFrame(false);
  visible_ = visible;
}

bool BinkMovie::Start(const IntRect* source, const IntRect* onScreen, int32_t maxPlays, int32_t first, int32_t last) {
  if (!bink_) return false;
  firstFrame_ = LibraryFrame(first, bink_->Frames());
  lastFrame_ = LibraryFrame(last, bink_->Frames());
  forward_ = lastFrame_ >= firstFrame_;
  maxPlays_ = maxPlays;
  finished_ = false;
  // With neither rectangle given the movie starts hidden, whatever it was before.
  visible_ = source || onScreen;
  // CopyFrame fills only source_, so the whole frame is selected while Seek copies the first one.
  // The caller's smaller source is applied after that, in SetRects.
  source_ = surface_->FullRect();
  plays_ = 0;
  // Seek counts from 0 and firstFrame_ from 1.
  const bool ready = Seek(firstFrame_ - 1);
  SetRects(source, onScreen);
  return ready;
}

void BinkMovie::Resume() {
  if (!bink_) return;
  // Rewinding while the handle is still paused leaves the due time alone, and unpausing then makes
  // the first frame due at once. In the opposite order it would wait a frame time.
  if (finished_) Rewind();
  bink_->Pause(false);
  paused_ = false;
  playing_ = true;
}

void BinkMovie::SetRange(int32_t first, int32_t last) {
  if (!bink_) return;
  firstFrame_ = LibraryFrame(first, bink_->Frames());
  lastFrame_ = LibraryFrame(last, bink_->Frames());
  forward_ = lastFrame_ >= firstFrame_;
  if (bink_->FrameNum() != firstFrame_) bink_->Goto(firstFrame_);
  // After a finished play, Resume calls Rewind, which finds the handle already on the new first
  // frame and just clears finished_.
  Resume();
}

void BinkMovie::Pause() {
  playing_ = false;
  // Set only here and cleared in Resume, so a movie that ended by itself is not playing and yet
  // not paused.
  paused_ = true;
  if (bink_) bink_->Pause(true);
}

void BinkMovie::Rewind() {
  finished_ = false;
  if (bink_ && bink_->FrameNum() != firstFrame_) bink_->Goto(firstFrame_);
}

void BinkMovie::Goto(int32_t frame) {
  if (bink_) bink_->Goto(LibraryFrame(frame, bink_->Frames()));
}

bool BinkMovie::Seek(int32_t frame) {
  if (!bink_) return false;
  bink_->Goto(LibraryFrame(frame, bink_->Frames()));
  currentFrame_ = bink_->FrameNum();
  if (!IsFrameReady()) DecodeFrame(true);
  return IsFrameReady();
}

void BinkMovie::SetVolume(double volume) {
  volume_ = volume;
  ApplyVolume();
}

void BinkMovie::SetGroupVolume(double volume) {
  groupVolume_ = volume;
  ApplyVolume();
}

void BinkMovie::ApplyVolume() {
  if (!bink_) return;
  // Both shares are stored as given and limited only here: 0.5 and 0.5 give a quarter of full
  // volume, 8192.
  bink_->SetVolume(static_cast<int32_t>(Share(volume_) * Share(groupVolume_) * kFullVolume));
  if (sound_) sound_->SetVolume(bink_->Volume());
}

void BinkMovie::AttachSound(const MovieSoundDevice& device) {
  // The old stream goes first, so its voice is given back even when the new device has no mixer.
  sound_.reset();
  if (!bink_ || !device.mixer) return;
  std::string warning;
  sound_ = MovieSoundStream::Open(device, bink_->Path(), bink_->Rate(), warning);
  if (!warning.empty()) ReportWarning("Bink Movie", warning);
  // ApplyVolume reaches only a stream that exists, so a volume set before the sound was attached
  // is handed over here.
  if (sound_) sound_->SetVolume(bink_->Volume());
}

bool BinkMovie::IsFrameReady() const {
  // A lost surface makes the frame unready even if its number matches, so that it is copied again
  // before use.
  return currentFrame_ == lastDecoded_ && surface_ && !surface_->ContentsLost();
}

// This is the handle's position, which after an update that moved on is the frame due next, not
// the one in the surface.
int32_t BinkMovie::GetCurrentFrame() const { return bink_ ? bink_->FrameNum() - 1 : -1; }

int32_t BinkMovie::GetLastShownFrame() const { return lastShown_ < 1 ? -1 : lastShown_ - 1; }

// Both ends count: a backward range from 10 to 5 has 6 frames.
int32_t BinkMovie::GetRangeLength() const { return std::abs(lastFrame_ - firstFrame_) + 1; }

double BinkMovie::GetFrameRate() const { return bink_ ? bink_->Rate().PerSecond() : 0.0; }

int32_t BinkMovie::GetVolume() const { return bink_ ? bink_->Volume() : 0; }
