/*
 * Gives each channel record a voice in the mixer and keeps it sounding. Load reads the record's
 * path, checks the header, opens a sound source and fills the voice's buffer, whole for a short
 * sound or as a ring for a long one; Play, Stop, Pause and Resume then act on that buffer.
 * UpdateSoundSystem drains the mixer's events and tops up the rings through the same Decode that
 * did the first fill. The voice number is the channel number throughout. Init has to succeed
 * first, and Load has to succeed before a channel can play. Public operations share one result
 * code, so it describes the latest of them.
 */
#include "sound/direct_sound.h"

#include <algorithm>
#include <cstdio>

#include "base/errors.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"

namespace {

struct CodeEntry {
  int32_t code;
  const char* text;
};

// Searched from the top by CodeText. A number without an entry, such as 1015, gets the fallback
// text there.
constexpr CodeEntry kCodeTexts[] = {
    {1000, "No Error, you should be fine"},
    {1001, "The driver is already initialized"},
    {1002, "The driver is not initialized"},
    {1003, "Passed a NULL pointer to a function that requires data"},
    {1004, "Cannot read sample from file"},
    {1005, "Could not open file"},
    {1006, "Could not allocate memory"},
    {1007, "Channel not loaded"},
    {1008, "NULL passed for a required HWND"},
    {1009, "Could not create memory map for file"},
    {1010, "Could not create memory map view for file"},
    {1011, "Can't map stream handle to channel"},
    {1012, "Channel number supplied is not valid"},
    {1013, "Stream handle is not valid"},
    {1014, "Sample handle is not valid"},
    {1016, "Synchronization frame count cannot be 0"},
    {1017, "Invalid BWS file header - possible corrupted sound file or invalid playback settings"},
    {1018, "Cannot find any usable sound devices through enumeration. Possible missing or incompatable sound card"},
    {1019, "Unable to create the DirectSound object"},
    {1020, "Unable to set the cooperative level for the DirectSound object"},
    {1021, "Unable to get the sound hardware device capabilities"},
    {1022, "Unable to set up the speaker configuration"},
    {1023, "Unable to create the Primary DirectSound buffer"},
    {1024, "Unable to set the format of the Primary DirectSound buffer"},
    {1025, "Unable to get the capabilities of a DirectSound Buffer object"},
    {1026, "Unable to play the Primary DirectSound Buffer"},
    {1027, "Unable to play a Secondary DirectSound Buffer"},
    {1028, "Unable to create a Secondary DirectSound buffer"},
    {1029, "Unable to lock a Secondary DirectSound Buffer"},
    {1030, "Lock on Secondary DirectSound Buffer returned unexpected data"},
    {1031, "Unable to unlock a Secondary DirectSound Buffer"},
    {1032, "Unable to set the volume on a Secondary DirectSound Buffer"},
    {1033, "Unable to pan a Secondary DirectSound Buffer"},
    {1034, "Unable to get the status of a Secondary DirectSound Buffer"},
    {1035, "Unable to stop the sound in a Secondary DirectSound Buffer"},
    {1036, "Unable to pause the sound in a Secondary DirectSound Buffer"},
    {1037, "Unable to resume the sound in a Secondary DirectSound Buffer"},
    {1038, "Unable to get the frequency for a Secondary DirectSound Buffer"},
    {1039, "Unable to set the frequency for a Secondary DirectSound Buffer"},
    {1040, "Unable to get the number of bytes played in a Secondary DirectSound Buffer"},
    {1041, "Unable to get the size of the sound file"},
    {1042, "Unable to query a Secondary DirectSound Buffer for the IDirectSoundNotify object"},
    {1043, "Unable to create an event object"},
    {1044, "Unable to set the notification positions for a streaming Secondary DirectSound Buffer"},
    {1045, "Unable to create the 3D Listener object from the Primary DirectSound Buffer"},
    {1046, "Unable to get the parameters for the 3D Listener object"},
    {1047, "Unable to create a DirectSound 3D Buffer object"},
    {1048, "Unable to get the parameters for a 3D DirectSound Buffer object"},
    {1049, "Unable to set the 3D position of a DirectSound Buffer"},
};

// Two event numbers per channel: even for a play position reached, odd for a stop. Channel 5 has
// 10 and 11, and UpdateSoundSystem gets the channel back with event / 2, so both functions and
// that division must change together.
int PositionEvent(int channel) { return 2 * channel; }
int StopEvent(int channel) { return 2 * channel + 1; }

}  // namespace

// The voices are allotted here, the movies' after the channels', but the device stays closed until
// Init.
CDirectSound::CDirectSound(std::unique_ptr<platform::audio::Output> output)
    : output_(std::move(output)), mixer_(kFirstMovieVoice + kMovieVoices) {}

// Close writes to the lent records, so they must outlive this object unless it was closed before.
CDirectSound::~CDirectSound() {
  if (initialized_) Close();
}

std::string CDirectSound::CodeText(int32_t code) {
  for (const CodeEntry& e : kCodeTexts)
    if (e.code == code) return std::string("CDirectSound() - ") + e.text;
  return "Undefined CDirectSound() error";
}

// Begin resets both parts of the message, so ask for it before the next operation on any channel.
std::string CDirectSound::GetErrorText() const {
  std::string text = CodeText(code_) + ", most recent HRESULT DirectSound func Return = " + deviceResult_;
  if (text.size() > 349) text.resize(349);
  return text;
}

// Returns false so that a caller can fail in one statement. With the default argument the message
// shows DS_OK as the device's result, which marks an error the engine found by itself.
bool CDirectSound::Fail(int32_t code, const char* deviceResult) {
  code_ = code;
  deviceResult_ = deviceResult;
  return false;
}

// Starts nearly every channel operation by resetting the result to success. Because of that, code
// that releases a channel after an error has to save the error's code first and set it again
// afterwards.
ChannelRecord* CDirectSound::Begin(int channel, bool needLoaded) {
  code_ = 1000;
  deviceResult_ = "DS_OK";
  if (!initialized_) {
    Fail(1002);
    return nullptr;
  }
  if (channel < 0 || channel >= kChannelCount) {
    Fail(1012);
    return nullptr;
  }
  ChannelRecord& rec = records_[channel];
  // Both are asked because Load sets the flag before the buffer exists; the flag alone does not
  // mean there is something to play.
  if (needLoaded && (!rec.loaded || !mixer_.HasBuffer(channel))) {
    Fail(1007);
    return nullptr;
  }
  return &rec;
}

// The records are taken over only once the device is open, so a failed Init leaves the object
// uninitialised and may be tried again.
bool CDirectSound::Init(ChannelRecord* records) {
  code_ = 1000;
  if (initialized_) return Fail(1001);
  if (!records) return Fail(1003);
  if (!output_ || !output_->Open(mixer_)) {
    WriteDebugLog(Format("CDirectSound::Init() - no sound device: %s", output_ ? output_->Error().c_str() : "none"));
    return Fail(1018, "DSERR_NODRIVER");
  }
  WriteDebugLog(Format("DirectSoundEnumerateCallback() - Using this Sound Driver, lpcstrDescription = %s, "
                       "lpcstrModule = %s",
                       output_->Description().c_str(), "platform audio"));
  records_ = records;
  for (int c = 0; c < kChannelCount; ++c) {
    // MemLoad and StreamLoad take the voice number from this index, so it must equal the record's
    // place in the array.
    records_[c].index = c;
    records_[c].source.reset();
    ClearChannelEvents(c);
  }
  // The largest fill is 0x40000 bytes, for a memory sound as for a ring, so the later resizes stay
  // within this capacity and do not allocate while sounds play.
  staging_.reserve(kMemoryLimit);
  initialized_ = true;
  return true;
}

bool CDirectSound::Close() {
  code_ = 1000;
  if (!initialized_) return Fail(1002);
  // Done while still initialised: ReleaseChannel goes through Begin, which would refuse every
  // channel once the flag is down.
  for (int c = 0; c < kChannelCount; ++c) ReleaseChannel(c);
  output_->Close();
  initialized_ = false;
  records_ = nullptr;
  WriteDebugLog("CDirectSound::Close() - object is closed...");
  return true;
}

// An event still waiting from the channel's former sound would otherwise be acted on for the next
// one, for example by restarting it.
void CDirectSound::ClearChannelEvents(int channel) {
  mixer_.ClearEvent(PositionEvent(channel));
  mixer_.ClearEvent(StopEvent(channel));
}

// Works on an empty channel too. The name, group, volumes and play-once setting stay in the
// record.
bool CDirectSound::ReleaseChannel(int channel) {
  ChannelRecord* rec = Begin(channel, false);
  if (!rec) return false;
  mixer_.ReleaseBuffer(channel);
  ClearChannelEvents(channel);
  rec->source.reset();
  rec->loaded = rec->suspended = rec->stoppedByRequest = rec->paused = false;
  rec->streamed = rec->endOfData = false;
  rec->state = kChannelEmpty;
  rec->pauseReason = 0;
  // Only the pointer is dropped. The owner's flag is not set here, so whoever takes a channel from
  // its owner must set it before the release.
  rec->owner = nullptr;
  rec->path.clear();
  return true;
}

// The path is copied out because the release clears it, while Load has yet to open it and Refuse
// to name it. The channel number must already be checked: the record is indexed before Begin sees
// it.
void CDirectSound::ReleaseKeepingPath(int channel) {
  std::string path = records_[channel].path;
  ReleaseChannel(channel);
  records_[channel].path = path;
}

// The caller first puts the path, the play-once setting and the device volumes in the record,
// since the first fill and the gain use them. On success the voice is filled but silent until
// Play. Once the channel number is accepted, a failure leaves the channel empty but still naming
// its file.
bool CDirectSound::Load(int channel) {
  ChannelRecord* recp = Begin(channel, false);
  if (!recp) return false;
  ChannelRecord& rec = *recp;
  if (rec.loaded || mixer_.HasBuffer(channel)) {
    // Release keeps nothing of the channel but its name, path and volumes.
    ReleaseKeepingPath(channel);
  }
  ClearChannelEvents(channel);
  code_ = 1000;
  // What an earlier load found must not be reported against this file.
  decodeFault_.clear();
  cutShort_.clear();
  FILE* file = std::fopen(platform::ResolvePath(rec.path).c_str(), "rb");
  if (!file) return Fail(1005);
  std::array<uint8_t, kBwsHeaderSize> bytes{};
  size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  if (got == 0) {
    // The stream's error flag has to be read before the file is closed.
    const bool unreadable = std::ferror(file);
    std::fclose(file);
    return Refuse(channel, 1004, unreadable ? "it cannot be read" : "the file is empty");
  }
  rec.header = ParseBwsHeader(bytes);
  // From 1 to 31 bytes were read. The rest of the array is zero, so the parsed fields cannot be
  // relied on and the length is judged before the signature.
  if (got < bytes.size()) {
    std::fclose(file);
    return Refuse(channel, 1017,
                  Format("cut short: the header takes %u bytes, the file has %zu", kBwsHeaderSize, got));
  }
  if (!rec.header.HasSignature()) {
    std::fclose(file);
    return Refuse(channel, 1017, rec.header.Unplayable());
  }
  // Set ahead of the buffer because SetVolume, called at the end of both loaders, insists on it.
  // Each failure below releases the channel, which clears it again.
  rec.loaded = true;
  rec.dataLength = rec.header.dataLength;
  const std::string unplayable = rec.header.Unplayable();
  if (!unplayable.empty()) {
    std::fclose(file);
    // This message names the file itself, so it is passed as a whole text and not as a reason to
    // be wrapped in one.
    if (rec.dataLength < 0)
      return Refuse(channel, 1017,
                    Format("%s is not a valid bws file.  Please re-process it with the BWP tool (%s)",
                           rec.path.c_str(), unplayable.c_str()),
                    false);
    return Refuse(channel, 1017, unplayable);
  }
  rec.format = {rec.header.channels, rec.header.samplesPerSecond, rec.header.bitsPerSample};
  SourceOpenError openError = SourceOpenError::None;
  // The file is handed over here: the returns above close it themselves, those below do not.
  rec.source = OpenSoundSource(file, rec.header, &openError);
  if (!rec.source) {
    // Logged, and shown with debug output: the game's data cannot be heard.
    const char* loader = rec.dataLength <= static_cast<int32_t>(kMemoryLimit) ? "MemLoad" : "StreamLoad";
    // This text stands for an unknown codec; the two cases below replace it when the codec was
    // known but its stream would not do.
    std::string why = Format("Unrecognized compression codec during stream play... %s has codec %u: only 1 (PCM) or "
                             "2 (Ogg Vorbis)",
                             rec.path.c_str(), rec.header.codec);
    if (openError == SourceOpenError::CannotDecode)
      why = Format("%s: Ogg Vorbis subsystem could not load file %s.", loader, rec.path.c_str());
    else if (openError == SourceOpenError::FormatMismatch)
      why = Format("%s: the Ogg Vorbis stream of %s has other channels or another rate than its header.", loader,
                   rec.path.c_str());
    return Refuse(channel, 1017, why, false);
  }
  // A file cut short plays what it holds, and says what it lacks.
  const int64_t wanted = rec.header.WholeFrameLength();
  // Zero means no sound at all. A negative count settles nothing here, and Decode finds out by
  // reading whether the data falls short. With 100000 bytes promised and 60000 stored, the warning
  // says that the last 40000 are missing.
  const int64_t stored = rec.source->StoredBytes();
  if (stored == 0)
    return Refuse(channel, 1004,
                  Format("cut short: the header says %lld bytes of sound, the file holds none",
                         static_cast<long long>(wanted)));
  cutShort_.clear();
  if (stored >= 0 && stored < wanted)
    cutShort_ = Format("Sound file %s is cut short: the header says %u bytes of sound, the file holds %u; the last %u "
                       "are missing",
                       rec.path.c_str(), static_cast<uint32_t>(wanted), static_cast<uint32_t>(stored),
                       static_cast<uint32_t>(wanted - stored));
  bool ok;
  // The header's length decides, not the stored one: 262144 bytes are held whole, 262145 stream.
  // It cannot be negative here, as such a header was refused above.
  if (rec.dataLength <= static_cast<int32_t>(kMemoryLimit)) {
    rec.streamed = false;
    WriteDebugLog(Format("CDirectSound::Load() - Mem loading channel %d, %s", channel, rec.path.c_str()));
    ok = MemLoad(rec);
  } else {
    rec.streamed = true;
    WriteDebugLog(Format("CDirectSound::Load() - Stream loading%s channel %d, %s",
                         rec.header.codec == kBwsCodecOgg ? " compressed" : "", channel, rec.path.c_str()));
    ok = StreamLoad(rec);
  }
  if (!ok) {
    // Saved because the release resets the code to 1000.
    int32_t code = code_;
    ReleaseKeepingPath(channel);
    // Data that fails to decode is the file's fault, and said; a device that fails is only logged.
    ReportCutShort();
    if (!decodeFault_.empty()) ReportDamage(decodeFault_);
    return Fail(code);
  }
  ReportCutShort();
  // Showing the warning may have run other sound operations, so success is set again for this one.
  code_ = 1000;
  deviceResult_ = "DS_OK";
  return true;
}

// The code is set last, since both the release and whatever the warning sets off may overwrite it.
bool CDirectSound::Refuse(int channel, int32_t code, const std::string& reason, bool isReason) {
  ReleaseKeepingPath(channel);
  // Shown once the channel is released: showing may run scripts that play sounds.
  ReportDamage(isReason ? Format("Sound file %s cannot be played: %s", records_[channel].path.c_str(), reason.c_str())
                        : reason);
  return Fail(code);
}

void CDirectSound::ReportCutShort() {
  // Taken out before it is shown, because showing it may lead back into Load, which uses the same
  // member. A moved-from string has no certain content, hence the clear.
  const std::string message = std::move(cutShort_);
  cutShort_.clear();
  if (!message.empty()) ReportDamage(message);
}

void CDirectSound::ReportDamage(const std::string& message) {
  // A sound played again and again is reported the first time.
  if (!damageReported_.insert(message).second) return;
  ReportWarning(message);
}

// Fills all of `out` or fails, going round the data as often as needed. With 10000 bytes left of a
// looping sound and a block of 16384, it reads 10000, meets the end, rewinds and takes 6384 from
// the start; `dataBytes` is then 16384. A play-once sound would get 6384 bytes of silence and a
// `dataBytes` of 10000.
bool CDirectSound::Decode(ChannelRecord& rec, uint8_t* out, uint32_t size, uint32_t* dataBytes) {
  uint32_t got = 0;
  // Starts true so that the first end met in a call may rewind. A second end with nothing read in
  // between fails, which keeps an empty source from looping here forever.
  bool progressSinceRewind = true;
  *dataBytes = 0;
  while (got < size) {
    int64_t n = rec.source->Read(out + got, size - got);
    if (n < 0) {
      // Reported by the caller, on stderr and in the log.
      decodeFault_ = rec.source->Corruption(rec.path);
      return Fail(1004);
    }
    if (n > 0) {
      got += static_cast<uint32_t>(n);
      progressSinceRewind = true;
      continue;
    }
    // The data ended before the header's length: said once the fill is done.
    const uint32_t wanted = rec.header.WholeFrameLength();
    // Counted before the rewind below. The second condition keeps a pass that gave nothing from
    // replacing the message with a count of zero.
    if (rec.source->BytesThisPass() < wanted && progressSinceRewind)
      cutShort_ = Format("Sound file %s is cut short: the header says %u bytes of sound, the file holds %u; the last %u "
                         "are missing",
                         rec.path.c_str(), wanted, rec.source->BytesThisPass(), wanted - rec.source->BytesThisPass());
    if (rec.playOnce) {
      // Silence is the middle value 128 in unsigned 8-bit PCM and 0 in signed 16-bit PCM.
      std::fill(out + got, out + size, rec.format.bitsPerSample == 8 ? 128 : 0);
      rec.endOfData = true;
      *dataBytes = got;
      return true;
    }
    // A looping sound goes on from its start; a file that gives nothing
    // after a rewind is too short to loop.
    if (!progressSinceRewind || !rec.source->Rewind()) {
      decodeFault_ = Format("Sound file %s cannot be played: its data gives no sound", rec.path.c_str());
      return Fail(1004);
    }
    progressSinceRewind = false;
  }
  *dataBytes = got;
  return true;
}

// Decodes the whole sound into a buffer of exactly its length. If the decoder gives less than
// that, a play-once sound ends in silence and a looping one is filled up from its start.
bool CDirectSound::MemLoad(ChannelRecord& rec) {
  rec.endOfData = false;
  // A file cut short is held as far as it goes.
  uint32_t length = rec.header.WholeFrameLength();
  const int64_t stored = rec.source->StoredBytes();
  if (stored > 0 && stored < length) length = static_cast<uint32_t>(stored);
  // Data shorter than one frame comes out as 0: 3 bytes with a block align of 4, for instance.
  if (length == 0) return Fail(1017);
  if (!mixer_.CreateBuffer(rec.index, rec.format, length, false)) return Fail(1028, "DSERR_INVALIDPARAM");
  if (!mixer_.SetNotifications(rec.index, {{platform::audio::kNotifyAtStop, StopEvent(rec.index)}}))
    return Fail(1044, "DSERR_INVALIDPARAM");
  staging_.resize(length);
  uint32_t dataBytes = 0;
  if (!Decode(rec, staging_.data(), length, &dataBytes)) return false;
  if (!mixer_.Write(rec.index, 0, staging_)) return Fail(1029, "DSERR_INVALIDCALL");
  rec.source.reset();  // the whole sound is in the buffer
  // Comes last because it needs the buffer; until then the new voice does not have the record's
  // gain.
  SetVolume(rec.index);
  return true;
}

// Sets up the ring and fills it completely before the first Play, so that playback begins with a
// full 256 KB ahead of it.
bool CDirectSound::StreamLoad(ChannelRecord& rec) {
  rec.endOfData = false;
  if (!mixer_.CreateBuffer(rec.index, rec.format, kRingSize, true)) return Fail(1028, "DSERR_INVALIDPARAM");
  WriteDebugLog(Format("CDirectSound::streamLoad() %s - created DirectSound Buffer of %d bytes for channel %d, %d bytes",
                       rec.path.c_str(), static_cast<int>(kRingSize), rec.index, rec.dataLength));
  std::vector<platform::audio::Notification> notes;
  // One mark on the last byte of each 16 KB block: 16383, 32767 and so on up to 262143. Each one
  // passed brings an event that lets UpdateSoundSystem refill.
  for (uint32_t i = 0; i < 16; ++i) notes.push_back({0x3FFF + kBlockSize * i, PositionEvent(rec.index)});
  // Where the data's end falls in the ring, as a mark of its own: 300000 bytes end at 37856. An
  // end within 10 bytes of a block's mark is moved back by 100, so 278530 bytes, which give 16386
  // against the mark at 16383, are marked at 16286.
  int64_t end = rec.dataLength % kRingSize;
  for (uint32_t i = 0; i < 16; ++i) {
    int64_t block = 0x3FFF + kBlockSize * i;
    if (end > block - 10 && end < block + 10) end -= 100;
  }
  if (end >= 0) notes.push_back({static_cast<uint32_t>(end), PositionEvent(rec.index)});
  notes.push_back({platform::audio::kNotifyAtStop, StopEvent(rec.index)});
  if (!mixer_.SetNotifications(rec.index, std::move(notes))) return Fail(1044, "DSERR_INVALIDPARAM");
  staging_.resize(kRingSize);
  uint32_t dataBytes = 0;
  if (!Decode(rec, staging_.data(), kRingSize, &dataBytes)) return false;
  // The silence Decode adds after the end is not queued, and a broken last frame is dropped: 1001
  // bytes with a block align of 4 give 1000. The data can end in this first fill when the file
  // holds less than its header says.
  uint32_t commit = rec.endOfData ? dataBytes / rec.format.BlockAlign() * rec.format.BlockAlign() : kRingSize;
  if (!mixer_.Append(rec.index, {staging_.data(), commit})) return Fail(1029, "DSERR_INVALIDCALL");
  if (rec.endOfData) mixer_.EndStream(rec.index);
  rec.lastRefillMs = platform::MonotonicMilliseconds();
  SetVolume(rec.index);
  return true;
}

// Adds one block. True means that another may fit, so the caller repeats; false means that the
// ring is full, the sound has ended or the channel was released after an error.
bool CDirectSound::FillStreamBuffer(ChannelRecord& rec) {
  if (rec.endOfData || !rec.source) return false;
  // The block ahead may be written once the cursor has left it.
  if (mixer_.FreeBytes(rec.index) < kBlockSize) return false;
  staging_.resize(kBlockSize);
  uint32_t dataBytes = 0;
  // The error path below adds this text to its warning, and a device failure must not carry an
  // older file's.
  decodeFault_.clear();
  bool ok = Decode(rec, staging_.data(), kBlockSize, &dataBytes);
  if (ok) {
    uint32_t commit = rec.endOfData ? dataBytes / rec.format.BlockAlign() * rec.format.BlockAlign() : kBlockSize;
    ok = mixer_.Append(rec.index, {staging_.data(), commit});
    if (!ok) Fail(1029, "DSERR_INVALIDCALL");
    if (rec.endOfData) mixer_.EndStream(rec.index);
  }
  // The order matters. The log line needs the path and the code, which the release wipes; the
  // fault is copied before any warning is shown, since that may start another load; and the code
  // is put back at the end. Afterwards the record has no source, so the caller's loop stops.
  if (!ok) {
    WriteDebugLog(Format("CDirectSound::FillStreamBuffer() - channel %d, %s", rec.index, GetErrorText().c_str()));
    int32_t code = code_;
    ReleaseChannel(rec.index);
    const std::string fault = decodeFault_;
    ReportCutShort();
    ReportWarning("CDirectSound::FillStreamBuffer() - ERROR!  See debug log for details." +
                  (fault.empty() ? std::string() : " " + fault));
    code_ = code;
    return false;
  }
  ReportCutShort();
  uint32_t now = platform::MonotonicMilliseconds();
  // Unsigned subtraction stays right when the millisecond counter wraps: 5 after 4294967290 is a
  // difference of 11.
  if (ErrorReporting::DebugOutput() && now - rec.lastRefillMs > 2000)
    WriteDebugLog(Format("DirectSound::UpdateSoundSystem - Likely sound system loop on channel %d, time difference %d.",
                         rec.index, static_cast<int>(now - rec.lastRefillMs)));
  rec.lastRefillMs = now;
  return !rec.endOfData;
}

bool CDirectSound::Play(int channel) {
  ChannelRecord* rec = Begin(channel, true);
  if (!rec) return false;
  WriteDebugLog(Format("CDirectSound::Play() - Playing channel %d, %s", channel, rec->path.c_str()));
  // A stream's voice has to go round its ring even for a play-once sound, whose end is given by
  // EndStream instead.
  if (!mixer_.Play(channel, rec->streamed || !rec->playOnce)) return Fail(1027, "DSERR_INVALIDCALL");
  rec->stoppedByRequest = false;
  return true;
}

bool CDirectSound::Stop(int channel) {
  ChannelRecord* rec = Begin(channel, true);
  if (!rec) return false;
  // UpdateSoundSystem reads this when the stop event arrives; without it a looping memory sound
  // would start again.
  rec->stoppedByRequest = true;
  mixer_.Stop(channel);
  WriteDebugLog(Format("CDirectSound::Stop() - Stopped channel %d, %s", channel, rec->path.c_str()));
  return true;
}

bool CDirectSound::Pause(int channel, int32_t reason) {
  ChannelRecord* rec = Begin(channel, true);
  if (!rec) return false;
  // A channel that is not playing is left unmarked, so the matching Resume will not start it. One
  // paused alone also keeps its reason 0 through a pause of all channels, and the resume of all
  // then passes it by.
  if (!mixer_.IsPlaying(channel)) return true;
  rec->pauseReason = reason;
  rec->paused = true;
  mixer_.Stop(channel);
  WriteDebugLog(Format("CDirectSound::Pause() - Paused channel %d, %s", channel, rec->path.c_str()));
  return true;
}

bool CDirectSound::Resume(int channel, int32_t reason) {
  ChannelRecord* rec = Begin(channel, true);
  if (!rec) return false;
  // Only the kind of pause that stopped the channel can lift it; for any other this does nothing
  // and counts as success.
  if (!rec->paused || rec->pauseReason != reason) return true;
  rec->paused = false;
  rec->pauseReason = 0;
  WriteDebugLog(Format("CDirectSound::Resume() - Resumed channel %d, %s", channel, rec->path.c_str()));
  return Play(channel);
}

bool CDirectSound::PauseAllDigitizedPlayback() {
  WriteDebugLog("CDirectSound::PauseAllDigitizedPlayback()...");
  code_ = 1000;
  if (!initialized_) return Fail(1002);
  for (int c = 0; c < kChannelCount; ++c)
    if (records_[c].loaded) Pause(c, 1);
  // Single channels that could not be paused do not make the whole call fail.
  code_ = 1000;
  return true;
}

bool CDirectSound::ResumeAllDigitizedPlayback() {
  code_ = 1000;
  if (!initialized_) return Fail(1002);
  bool ok = true;
  // A failure on one channel does not keep the others from resuming, but it makes the result
  // false.
  for (int c = 0; c < kChannelCount; ++c)
    if (records_[c].loaded && !Resume(c, 1)) ok = false;
  if (ok) code_ = 1000;
  return ok;
}

// The limits are written back to the record, so a volume of 250 is kept as 0, which is full level.
// Both volumes are limited, but only the first reaches the mixer.
bool CDirectSound::SetVolume(int channel) {
  ChannelRecord* rec = Begin(channel, true);
  if (!rec) return false;
  for (int32_t& v : rec->device) v = std::clamp(v, platform::audio::kSilentGain, 0);
  if (!mixer_.SetGain(channel, rec->device[0])) return Fail(1032, "DSERR_INVALIDCALL");
  return true;
}

// Also false for an empty or invalid channel; the result code tells that from a sound that is
// merely not playing.
bool CDirectSound::IsPlaying(int channel) {
  if (!Begin(channel, true)) return false;
  return mixer_.IsPlaying(channel);
}

// Has to be called often enough that a ring does not play out between two calls: at 88200 bytes
// per second, 256 KB last about 3 seconds.
void CDirectSound::UpdateSoundSystem() {
  if (!initialized_) return;
  for (int event = mixer_.TakeEvent(); event >= 0; event = mixer_.TakeEvent()) {
    int channel = event / 2;
    ChannelRecord& rec = records_[channel];
    // A channel may have been released while its event waited, or by a failed refill earlier in
    // this loop.
    if (!rec.loaded) continue;
    if (event == StopEvent(channel)) {
      if (rec.streamed && rec.endOfData && !rec.stoppedByRequest && !rec.paused)
        WriteDebugLog(Format("CDirectSound::UpdateSoundSystem - Stopping playback on channel %d after %lld bytes, %d "
                             "bytes in file.",
                             channel, static_cast<long long>(mixer_.BytesPlayed(channel)), rec.dataLength));
      // Only a sound that should still loop is restarted.
      if (!rec.stoppedByRequest && !rec.paused && rec.pauseReason == 0 && !rec.streamed && !rec.playOnce)
        Play(channel);
      continue;
    }
    // A paused or stopped stream is not refilled; its ring keeps what it holds until it plays
    // again.
    if (!rec.streamed || !rec.source || !mixer_.IsPlaying(channel)) continue;
    // A late poll may find several blocks free: with 40000 bytes free, two blocks go in and the
    // remaining 7232 are too few for a third.
    while (FillStreamBuffer(rec)) {
    }
  }
}
