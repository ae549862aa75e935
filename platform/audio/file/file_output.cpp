/*
 * Plays the mixer into a raw file at the pace of a clock. Open starts a thread that calls CatchUp
 * about every 10 ms; Close stops and joins it, then calls CatchUp a last time itself. The file,
 * frame count and chunk buffer thus have one user at a time, and the mutex guards just the stop
 * flag.
 */
#include "platform/audio/file/file_output.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"

namespace platform::audio {

namespace {

class FileOutput final : public Output {
 public:
  FileOutput(std::string path, RecordingClock clock) : path_(std::move(path)), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
  }
  ~FileOutput() override { Close(); }

  bool Open(Mixer& mixer) override {
    Close();
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) {
      error_ = "cannot write the sound recording " + path_ + ": " + std::strerror(errno);
      return false;
    }
    mixer_ = &mixer;
    // Set before the thread starts, because CatchUp reads these without a lock. A reopened output
    // counts from zero again.
    opened_ = clock_();
    written_ = 0;
    failed_ = false;
    stopping_ = false;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
      error_ = std::string("no thread for the sound recording: ") + e.what();
      std::fclose(file_);
      file_ = nullptr;
      mixer_ = nullptr;
      return false;
    }
    return true;
  }

  void Close() override {
    // The file is non-null exactly while there is a thread to join, so a second Close, or one
    // after a failed Open, ends here.
    if (!file_) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    CatchUp();  // the sound up to the moment of closing
    std::fclose(file_);
    file_ = nullptr;
    mixer_ = nullptr;
  }

  std::string Description() const override { return "sound recording (" + path_ + ")"; }
  std::string Error() const override { return error_; }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    // Gives true once stopping_ is set, even if that came before the wait, and false after 10 ms.
    // Mixing runs unlocked so that Close can set the flag meanwhile.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stopping_; })) {
      lock.unlock();
      CatchUp();
      lock.lock();
    }
  }

  // Mixes and writes the frames owed since Open. Runs on the thread, and
  // once more after it ends.
  void CatchUp() {
    const int64_t elapsed = (clock_() - opened_).count();
    // Taken from the whole time since Open, so rounding does not add up: 250 ms is 250000
    // microseconds, times 44100 / 1000000 gives 11025 frames.
    const uint64_t due = elapsed <= 0 ? 0 : static_cast<uint64_t>(elapsed / 1000 * kOutputRate / 1000000);
    while (written_ < due) {
      const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(due - written_, Mixer::kChunkFrames));
      mixer_->Mix(chunk_.data(), frames);
      // A file that cannot take more (a full disk) still lets the game go
      // on: the recording just ends there.
      if (!failed_ && std::fwrite(chunk_.data(), 4, frames, file_) != frames) failed_ = true;
      // Counted even when the write failed, or the loop would not end.
      written_ += frames;
    }
  }

  std::string path_;
  RecordingClock clock_;
  std::FILE* file_ = nullptr;
  Mixer* mixer_ = nullptr;
  std::chrono::nanoseconds opened_{};
  uint64_t written_ = 0;
  bool failed_ = false;
  std::vector<int16_t> chunk_ = std::vector<int16_t>(size_t{Mixer::kChunkFrames} * 2);
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string error_;
};

}  // namespace

std::unique_ptr<Output> CreateFileOutput(std::string path, RecordingClock clock) {
  return std::make_unique<FileOutput>(std::move(path), std::move(clock));
}

}  // namespace platform::audio
