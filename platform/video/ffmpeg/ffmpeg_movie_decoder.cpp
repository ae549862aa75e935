// The movie decoder over FFmpeg, built into the movie library and reached
// through MovieBackend.
#include "platform/video/movie_backend.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/video/decoded_frame_ring.h"
#include "platform/video/ffmpeg/ffmpeg_error.h"

namespace platform {
namespace {

constexpr size_t kRingBytes = size_t(32) << 20;
constexpr size_t kRingFramesMax = 16;
// Compressed packets kept for replaying steps back; see `stored`.
constexpr size_t kPacketStoreBytes = size_t(8) << 20;

bool IsVideo(const AVStream* s) {
  return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

bool SizeAllowed(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxMovieSide && height <= kMaxMovieSide;
}

bool IsFullRangeFormat(int format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct FfmpegDecoder final : public MovieBackend {
  enum class Run { Reached, Missed, Failed };
  enum class Feed { Sent, Missed, Failed };

  ~FfmpegDecoder() override;
  bool Open(std::string& error);
  std::string SizeError(int pictureWidth, int pictureHeight) const;
  bool OpenDecoder(std::string& error);
  bool CountFrames(std::string& error);
  bool SeekTo(int32_t number) override;

  const std::string& Path() const override { return path; }
  int32_t Width() const override { return width; }
  int32_t Height() const override { return height; }
  int32_t FrameCount() const override { return frameCount; }
  FrameRate Rate() const override { return rate; }
  bool HasAlpha() const override { return hasAlpha; }
  int32_t CurrentFrame() const override { return int32_t(current); }
  const uint8_t* Pixels() const override { return ring->Find(current); }
  const std::string& LastError() const override { return lastError; }
  const std::string& Damage() const override { return damage; }
  int64_t DecodedFrameCount() const override { return decodedFrames; }
  int64_t PacketsReadCount() const override { return packetsRead; }
  void SetRewindOnEverySeekForTesting(bool rewind) override { rewindOnSeek = rewind; }
  void SetPacketStoreBytesForTesting(size_t bytes) override {
    storeBudget = bytes;
    ForgetStoredPackets();
  }

  std::optional<int64_t> NumberOf(int64_t timestamp) const;
  int64_t TimestampOf(int64_t number) const;
  int64_t KeyFrameAtOrBefore(int64_t number) const;
  bool Reposition(int64_t keyFrame);
  void ResetRun();
  bool ReplayFrom(int64_t number);
  int ReadPacket();
  void KeepSaid(const std::string& text);
  // " (FFmpeg says ...)" when it said something.
  std::string SaidSuffix() const;
  void KeepPacket(std::optional<int64_t> number, bool key);
  void ForgetStoredPackets();
  Run DecodeTo(int64_t target, int64_t startKey);
  Feed FeedPacket(int64_t target);
  bool Store(int64_t number, const AVFrame* frame);
  bool Convert(const AVFrame* frame, uint8_t* bgra);

  std::string path;
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* held = nullptr;  // the last frame of the current run, for a frame with no picture of its own
  bool heldValid = false;

  SwsContext* scaler = nullptr;
  struct ScalerSource {
    int width, height, format, colorspace;
    bool fullRange;
    bool operator==(const ScalerSource&) const = default;
  } scalerSource{};

  int64_t startTimestamp = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t frameCount = 0;
  FrameRate rate;
  bool hasAlpha = false;
  int lastConvertedFormat = AV_PIX_FMT_NONE;
  std::set<int64_t> keyFrames;  // key frames read so far; the container's index adds its own
  std::unique_ptr<DecodedFrameRing> ring;
  int64_t current = -1;

  // Where the decoder stands. A run decodes forward from a key frame; reading
  // on continues it while `positioned` holds.
  bool positioned = true;
  bool inputEnded = false;
  bool skipping = false;  // dropping packets until the key frame `skipToKey`
  int64_t skipToKey = 0;
  int64_t validFrom = INT64_MIN;  // earlier frames of the run lean on pictures it never decoded
  int64_t decodedUpTo = -1;
  int64_t lastPacketRead = -1;
  std::string readError;
  std::string reason;  // why the last run failed
  bool endedEarly = false;  // the last run met the end of the file before its frame
  // What FFmpeg said while opening and reading the file, and what that and
  // the reading show is wrong with it (Damage()).
  std::string said;
  std::string damage;

  // The compressed packets read last, so that a step back replays them from
  // memory instead of seeking, which some containers only do by rewinding to
  // the start. They run without a gap from a key frame up to the file's read
  // position, in whole key-frame groups, and take at most `storeBudget`
  // bytes: the oldest group goes first, and a group larger than that is not kept.
  struct StoredPacket {
    AVPacket* packet;
    std::optional<int64_t> number;
    bool key;
  };
  std::deque<StoredPacket> stored;
  size_t storedBytes = 0;
  size_t storeBudget = kPacketStoreBytes;
  size_t replayNext = 0;  // the next stored packet to feed; past the end, packets come from the file

  int64_t decodedFrames = 0;
  int64_t packetsRead = 0;
  bool rewindOnSeek = false;
  std::string lastError;
};

FfmpegDecoder::~FfmpegDecoder() {
  ForgetStoredPackets();
  sws_freeContext(scaler);
  av_frame_free(&held);
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
}

bool FfmpegDecoder::Open(std::string& error) {
  std::string saidOnOpen;
  if (!OpenLocalMovie(path, format, error, &saidOnOpen)) return false;
  KeepSaid(saidOnOpen);
  // A size the headers declare is refused before the probe decodes a picture of it.
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* declared = format->streams[i]->codecpar;
    if (IsVideo(format->streams[i]) && declared->width > 0 && declared->height > 0 &&
        !SizeAllowed(declared->width, declared->height)) {
      error = SizeError(declared->width, declared->height);
      return false;
    }
  }
  KeepSaid(ProbeStreams(format));

  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* s = format->streams[i];
    if (IsVideo(s) && !stream)
      stream = s;
    else
      s->discard = AVDISCARD_ALL;  // sound is not played
  }
  if (!stream) {
    error = "Movie " + path + " has no video.";
    return false;
  }
  width = stream->codecpar->width;
  height = stream->codecpar->height;
  if (!SizeAllowed(width, height)) {
    error = SizeError(width, height);
    return false;
  }
  AVRational guessed = av_guess_frame_rate(format, stream, nullptr);
  if (guessed.num <= 0 || guessed.den <= 0 || stream->time_base.num <= 0 || stream->time_base.den <= 0) {
    error = "Movie " + path + " has no frame rate.";
    return false;
  }
  rate = {guessed.num, guessed.den};
  if (stream->start_time != AV_NOPTS_VALUE) startTimestamp = stream->start_time;

  if (!OpenDecoder(error) || !CountFrames(error)) return false;
  size_t frameBytes = size_t(width) * size_t(height) * 4;
  ring = std::make_unique<DecodedFrameRing>(width, height, std::clamp<size_t>(kRingBytes / frameBytes, 2, kRingFramesMax));

  if (!SeekTo(0)) {
    error = "Could not decode the first frame of movie " + path + ": " + reason + ".";
    return false;
  }
  const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(AVPixelFormat(lastConvertedFormat));
  hasAlpha = described && (described->flags & AV_PIX_FMT_FLAG_ALPHA);
  if (damage.empty() && !said.empty()) damage = "Movie " + path + " is damaged: FFmpeg says \"" + said + "\".";
  return true;
}

std::string FfmpegDecoder::SizeError(int pictureWidth, int pictureHeight) const {
  const std::string size = std::to_string(pictureWidth) + " x " + std::to_string(pictureHeight);
  if (pictureWidth <= 0 || pictureHeight <= 0) return "Movie " + path + " has an unusable picture size of " + size + ".";
  const std::string largest = std::to_string(kMaxMovieSide);
  return "Movie " + path + " is " + size + " pixels; a movie may be at most " + largest + " x " + largest + ".";
}

bool FfmpegDecoder::OpenDecoder(std::string& error) {
  AVCodecID id = stream->codecpar->codec_id;
  const AVCodec* decoder = nullptr;
  // FFmpeg's own VP8 and VP9 decoders drop the alpha plane that WebM keeps
  // beside each picture; libvpx's decode it.
  const AVDictionaryEntry* alphaMode = av_dict_get(stream->metadata, "alpha_mode", nullptr, 0);
  if (alphaMode && std::strcmp(alphaMode->value, "1") == 0) {
    if (id == AV_CODEC_ID_VP8) decoder = avcodec_find_decoder_by_name("libvpx");
    if (id == AV_CODEC_ID_VP9) decoder = avcodec_find_decoder_by_name("libvpx-vp9");
  }
  if (!decoder) decoder = avcodec_find_decoder(id);
  if (!decoder) {
    error = "Movie " + path + " uses the video format " + avcodec_get_name(id) + ", which cannot be decoded.";
    return false;
  }
  codec = avcodec_alloc_context3(decoder);
  packet = av_packet_alloc();
  picture = av_frame_alloc();
  held = av_frame_alloc();
  if (!codec || !packet || !picture || !held) {
    error = "Out of memory opening movie " + path + ".";
    return false;
  }
  int result = avcodec_parameters_to_context(codec, stream->codecpar);
  codec->pkt_timebase = stream->time_base;
  codec->thread_count = 1;  // the engine runs on one thread
  if (result >= 0) result = avcodec_open2(codec, decoder, nullptr);
  if (result < 0) {
    error = "Could not start decoding movie " + path + ": " + FfmpegErrorText(result) + ".";
    return false;
  }
  return true;
}

bool FfmpegDecoder::CountFrames(std::string& error) {
  if (stream->nb_frames > 0) {
    if (stream->nb_frames > INT32_MAX) {
      error = "Movie " + path + " has too many frames.";
      return false;
    }
    frameCount = int32_t(stream->nb_frames);
    return true;
  }
  // One time-base tick per frame (Bink, raw streams): a duration the
  // container states is the frame count.
  if (stream->duration > 0 && stream->duration <= INT32_MAX &&
      av_cmp_q(stream->time_base, AVRational{rate.denominator, rate.numerator}) == 0 &&
      format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
    frameCount = int32_t(stream->duration);
    return true;
  }
  // The container does not say (Matroska, WebM, raw streams): read every
  // packet once, which also finds every key frame.
  int64_t packets = 0;
  int64_t last = -1;
  int end = 0;
  while ((end = ReadPacket()) >= 0) {
    if (packet->stream_index == stream->index) {
      ++packets;
      std::optional<int64_t> n = NumberOf(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts);
      if (n && *n >= 0) {
        last = std::max(last, *n);
        if (packet->flags & AV_PKT_FLAG_KEY) keyFrames.insert(*n);
      }
    }
    av_packet_unref(packet);
  }
  int64_t count = last >= 0 ? last + 1 : packets;
  if (count <= 0) {
    error = "Movie " + path + " has no frames.";
    return false;
  }
  if (count > INT32_MAX) {
    error = "Movie " + path + " has too many frames.";
    return false;
  }
  frameCount = int32_t(count);
  // The frames are what the file holds; whether it holds them all, only
  // what FFmpeg says as it reads, or a read that fails, tell.
  if (end != AVERROR_EOF) KeepSaid("reading failed: " + FfmpegErrorText(end));
  if (!said.empty())
    damage = "Movie " + path + " is cut short or damaged: FFmpeg says \"" + said + "\"; it plays the " +
             std::to_string(frameCount) + " frames it holds.";
  int result = av_seek_frame(format, stream->index, TimestampOf(0), AVSEEK_FLAG_BACKWARD);
  if (result < 0) {
    error = "Could not rewind movie " + path + ": " + FfmpegErrorText(result) + ".";
    return false;
  }
  return true;
}

std::optional<int64_t> FfmpegDecoder::NumberOf(int64_t timestamp) const {
  int64_t sinceStart = 0;
  if (timestamp == AV_NOPTS_VALUE || __builtin_sub_overflow(timestamp, startTimestamp, &sinceStart))
    return std::nullopt;
  return av_rescale_q_rnd(sinceStart, stream->time_base, AVRational{rate.denominator, rate.numerator},
                          AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t FfmpegDecoder::TimestampOf(int64_t number) const {
  return startTimestamp + av_rescale_q(number, AVRational{rate.denominator, rate.numerator}, stream->time_base);
}

int64_t FfmpegDecoder::KeyFrameAtOrBefore(int64_t number) const {
  int64_t best = 0;
  auto after = keyFrames.upper_bound(number);
  if (after != keyFrames.begin()) best = *std::prev(after);
  const AVIndexEntry* entry =
      avformat_index_get_entry_from_timestamp(stream, TimestampOf(number), AVSEEK_FLAG_BACKWARD);
  if (entry && (entry->flags & AVINDEX_KEYFRAME)) {
    std::optional<int64_t> indexed = NumberOf(entry->timestamp);
    if (indexed && *indexed <= number) best = std::max(best, *indexed);
  }
  return best;
}

bool FfmpegDecoder::Reposition(int64_t keyFrame) {
  ForgetStoredPackets();
  int64_t target = TimestampOf(rewindOnSeek ? 0 : keyFrame);
  int result = av_seek_frame(format, stream->index, target, AVSEEK_FLAG_BACKWARD);
  if (result < 0 && keyFrame > 0) result = av_seek_frame(format, stream->index, TimestampOf(0), AVSEEK_FLAG_BACKWARD);
  if (result < 0) {
    positioned = false;
    reason = "cannot seek (" + FfmpegErrorText(result) + ")";
    return false;
  }
  ResetRun();
  return true;
}

void FfmpegDecoder::ResetRun() {
  avcodec_flush_buffers(codec);
  av_frame_unref(held);
  heldValid = false;
  positioned = true;
  inputEnded = false;
  skipping = false;
  validFrom = INT64_MIN;
  decodedUpTo = -1;
  lastPacketRead = -1;
  readError.clear();
}

// Starts a run at the last stored key frame at or before `number`; reading
// goes on in the file where the stored packets end.
bool FfmpegDecoder::ReplayFrom(int64_t number) {
  for (size_t i = stored.size(); i-- > 0;) {
    const StoredPacket& p = stored[i];
    if (p.key && p.number && *p.number <= number) {
      ResetRun();
      replayNext = i;
      return true;
    }
  }
  return false;
}

int FfmpegDecoder::ReadPacket() {
  ++packetsRead;
  FfmpegMessages reader;
  const int result = av_read_frame(format, packet);
  KeepSaid(reader.Text());
  return result;
}

void FfmpegDecoder::KeepSaid(const std::string& text) {
  constexpr size_t kMaxSaid = 600;
  if (text.empty() || said.size() >= kMaxSaid) return;
  said += (said.empty() ? "" : "; ") + text;
}

std::string FfmpegDecoder::SaidSuffix() const { return said.empty() ? "" : " (FFmpeg says \"" + said + "\")"; }

void FfmpegDecoder::KeepPacket(std::optional<int64_t> number, bool key) {
  if (!key && stored.empty()) return;  // a group is kept from its key frame on
  AVPacket* copy = av_packet_clone(packet);
  if (!copy) {
    ForgetStoredPackets();
    return;
  }
  stored.push_back({copy, number, key});
  storedBytes += size_t(copy->size) + sizeof(AVPacket);
  replayNext = stored.size();
  while (storedBytes > storeBudget) {
    auto nextGroup = std::find_if(stored.begin() + 1, stored.end(), [](const StoredPacket& p) { return p.key; });
    if (nextGroup == stored.end()) {
      ForgetStoredPackets();
      return;
    }
    size_t dropped = size_t(nextGroup - stored.begin());
    for (auto it = stored.begin(); it != nextGroup; ++it) {
      storedBytes -= size_t(it->packet->size) + sizeof(AVPacket);
      av_packet_free(&it->packet);
    }
    stored.erase(stored.begin(), nextGroup);
    replayNext -= dropped;
  }
}

void FfmpegDecoder::ForgetStoredPackets() {
  for (StoredPacket& p : stored) av_packet_free(&p.packet);
  stored.clear();
  storedBytes = 0;
  replayNext = 0;
}

bool FfmpegDecoder::SeekTo(int32_t number) {
  lastError.clear();
  if (number < 0 || number >= frameCount) {
    lastError = "Frame " + std::to_string(number) + " lies outside movie " + path + ", which has " +
                std::to_string(frameCount) + " frames.";
    return false;
  }
  if (ring->Find(number)) {
    current = number;
    return true;
  }
  reason.clear();
  endedEarly = false;
  Run run = Run::Missed;
  if (positioned && !inputEnded && number > decodedUpTo) {
    // Reading on reaches it; a key frame not read yet lets the frames before it go undecoded.
    int64_t key = KeyFrameAtOrBefore(number);
    run = DecodeTo(number, key > lastPacketRead ? key : -1);
  }
  // Packets still in memory need no seek, which may rewind to the start.
  if (run == Run::Missed && ReplayFrom(number)) run = DecodeTo(number, KeyFrameAtOrBefore(number));
  if (run == Run::Missed) {
    int64_t key = KeyFrameAtOrBefore(number);
    run = Reposition(key) ? DecodeTo(number, key) : Run::Failed;
  }
  if (run == Run::Missed) {
    // The seek landed past the key frame or the index was wrong.
    run = Reposition(0) ? DecodeTo(number, -1) : Run::Failed;
  }
  if (run != Run::Reached) {
    positioned = false;
    if (reason.empty()) reason = "no picture for it";
    lastError = "Could not decode frame " + std::to_string(number) + " of movie " + path + ": " + reason + ".";
    if (endedEarly && damage.empty())
      damage = "Movie " + path + " is cut short: the file ends before frame " + std::to_string(number) + " of its " +
               std::to_string(frameCount) + SaidSuffix() + ".";
  }
  if (damage.empty() && !said.empty()) damage = "Movie " + path + " is damaged: FFmpeg says \"" + said + "\".";
  if (run != Run::Reached) return false;
  current = number;
  return true;
}

// Decodes on until frame `target` is in the ring. With `startKey` >= 0,
// packets before that key frame are dropped instead of decoded.
FfmpegDecoder::Run FfmpegDecoder::DecodeTo(int64_t target, int64_t startKey) {
  if (startKey >= 0) {
    skipping = true;
    skipToKey = startKey;
  }
  const int64_t ringStart = target - int64_t(ring->Capacity()) + 1;
  for (;;) {
    int result = 0;
    {
      FfmpegMessages decoder;
      result = avcodec_receive_frame(codec, picture);
      KeepSaid(decoder.Text());
    }
    if (result == AVERROR(EAGAIN)) {
      Feed fed = FeedPacket(target);
      if (fed == Feed::Missed) return Run::Missed;
      if (fed == Feed::Failed) return Run::Failed;
      continue;
    }
    if (result < 0) {
      if (result == AVERROR_EOF) {
        reason = readError.empty() ? "the movie ends before it" : "the movie ends before it (" + readError + ")";
        endedEarly = true;
      } else
        reason = FfmpegErrorText(result);
      return Run::Failed;
    }
    ++decodedFrames;
    std::optional<int64_t> n = NumberOf(picture->best_effort_timestamp);
    int64_t number = n ? *n : decodedUpTo + 1;
    if (number < validFrom) {
      av_frame_unref(picture);
      continue;
    }
    if (number > target) {
      // The stream has no picture of its own for the target: it shows the one
      // before, unless this run began after the target.
      if (!heldValid) {
        av_frame_unref(picture);
        return Run::Missed;
      }
      bool stored = Store(target, held);
      decodedUpTo = number;
      av_frame_unref(held);
      av_frame_move_ref(held, picture);
      return stored ? Run::Reached : Run::Failed;
    }
    decodedUpTo = number;
    if (number >= 0 && number >= ringStart && !Store(number, picture)) return Run::Failed;
    av_frame_unref(held);
    av_frame_move_ref(held, picture);
    heldValid = true;
    if (number == target) return Run::Reached;
  }
}

FfmpegDecoder::Feed FfmpegDecoder::FeedPacket(int64_t target) {
  for (;;) {
    if (inputEnded) {
      reason = "the decoder stalled";
      endedEarly = true;
      return Feed::Failed;
    }
    int result = 0;
    bool fromFile = replayNext >= stored.size();
    if (fromFile)
      result = ReadPacket();
    else
      result = av_packet_ref(packet, stored[replayNext++].packet);
    if (result < 0) {
      if (!fromFile) {
        reason = FfmpegErrorText(result);
        return Feed::Failed;
      }
      if (result != AVERROR_EOF) readError = FfmpegErrorText(result);
      inputEnded = true;
      if (skipping) return Feed::Missed;
      avcodec_send_packet(codec, nullptr);  // lets the decoder hand out the frames it holds back
      return Feed::Sent;
    }
    if (packet->stream_index != stream->index) {
      av_packet_unref(packet);
      continue;
    }
    std::optional<int64_t> n = NumberOf(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts);
    bool key = packet->flags & AV_PKT_FLAG_KEY;
    if (n) {
      lastPacketRead = std::max(lastPacketRead, *n);
      if (key && *n >= 0 && *n < frameCount) keyFrames.insert(*n);
    }
    if (fromFile) KeepPacket(n, key);
    if (skipping) {
      if (key && (!n || (*n >= skipToKey && *n <= target))) {
        avcodec_flush_buffers(codec);
        heldValid = false;
        skipping = false;
        validFrom = n ? *n : INT64_MIN;
      } else {
        bool past = n && *n > target;
        av_packet_unref(packet);
        if (past) return Feed::Missed;
        continue;
      }
    }
    {
      FfmpegMessages decoder;
      result = avcodec_send_packet(codec, packet);
      KeepSaid(decoder.Text());
    }
    av_packet_unref(packet);
    // A damaged packet is dropped; the frames after it may still decode.
    if (result >= 0 || result == AVERROR_INVALIDDATA) return Feed::Sent;
    reason = FfmpegErrorText(result);
    return Feed::Failed;
  }
}

bool FfmpegDecoder::Store(int64_t number, const AVFrame* frame) {
  uint8_t* pixels = ring->Store(number, current);
  if (Convert(frame, pixels)) return true;
  ring->Forget(number);
  return false;
}

bool FfmpegDecoder::Convert(const AVFrame* frame, uint8_t* bgra) {
  ScalerSource source{frame->width, frame->height, frame->format, frame->colorspace,
                      frame->color_range == AVCOL_RANGE_JPEG || IsFullRangeFormat(frame->format)};
  if (!scaler || !(source == scalerSource)) {
    sws_freeContext(scaler);
    scaler = nullptr;
    if (frame->width > 0 && frame->height > 0 && frame->format >= 0)
      scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                              AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                              nullptr, nullptr, nullptr);
    if (!scaler) {
      const char* name = av_get_pix_fmt_name(AVPixelFormat(frame->format));
      reason = std::string("pictures in ") + (name ? name : "an unknown format") + " cannot be converted";
      return false;
    }
    // Fails harmlessly for sources that are not YUV.
    sws_setColorspaceDetails(scaler, sws_getCoefficients(frame->colorspace), source.fullRange,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    scalerSource = source;
  }
  uint8_t* planes[4] = {bgra, nullptr, nullptr, nullptr};
  int pitches[4] = {width * 4, 0, 0, 0};
  if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches) <= 0) {
    reason = "the picture could not be converted";
    return false;
  }
  lastConvertedFormat = frame->format;
  return true;
}

}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::MovieBackend* qv_open_movie_backend(const char* path,
                                                                                              std::string* error) {
  error->clear();
  auto decoder = std::make_unique<platform::FfmpegDecoder>();
  decoder->path = path;
  if (!decoder->Open(*error)) return nullptr;
  return decoder.release();
}
