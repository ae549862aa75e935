// A movie's first sound track over FFmpeg, built into the movie library and
// reached through MovieSoundBackend. It reads the file on its own, apart
// from the picture decoder, so that either can seek without the other.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/audio/mixer.h"
#include "platform/video/ffmpeg/ffmpeg_error.h"
#include "platform/video/movie_backend.h"
#include "platform/video/movie_sound.h"

namespace platform {
namespace {

constexpr int kMaxTrackChannels = 64;
// Tracks slower or faster than any sound are refused, as the mixer refuses
// such sounds: a slow one would make minutes of sound to resample and hold
// from a few bytes of a file.
constexpr int kMinTrackRate = int(audio::kMinSampleRate);
constexpr int kMaxTrackRate = int(audio::kMaxSampleRate);
// At most this many frames (1.5 s, 256 KiB) are converted at once; what a
// long input frame makes beyond it waits in the resampler for the next read.
constexpr int kMaxChunkFrames = 1 << 16;
// Damaged frames in a row after which the track counts as undecodable.
constexpr int kMaxDamagedInARow = 64;

}  // namespace

struct FfmpegSound final : public MovieSoundBackend {
  enum class More { Got, End, Failed };

  ~FfmpegSound() override;
  bool Open(std::string& error);
  bool SeekTo(int64_t frame) override;
  int64_t Read(int16_t* out, int64_t frames) override;
  const std::string& LastError() const override { return lastError; }
  size_t DecodedBytesHeld() const override { return chunk.capacity() * sizeof(int16_t); }

  More DecodeMore();
  More Convert(const AVFrame* input);
  More ConvertHeldBack();
  More ConvertInto(const uint8_t* const* input, int samples, int room, const AVFrame* placeBy);
  bool Resampler(const AVFrame* input);
  int64_t PositionOf(int64_t timestamp) const;

  std::string path;
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwrContext* swr = nullptr;
  struct Source {
    int format, rate;
    AVChannelLayout layout;
  } source{};
  bool mono = false;
  int64_t origin = 0;  // the movie's start, in the track's time base

  // The frames decoded last: they begin at `chunkStart`.
  std::vector<int16_t> chunk;
  int64_t chunkFrames = 0;
  int64_t chunkStart = 0;
  bool placed = false;  // the first chunk after a seek is placed by its timestamp
  int64_t next = 0;     // the frame Read hands out next
  bool inputEnded = false;
  bool heldBack = false;  // the last conversion filled its chunk: the resampler may hold more
  bool flushed = false;
  bool ended = false;
  std::string lastError;
};

FfmpegSound::~FfmpegSound() {
  av_channel_layout_uninit(&source.layout);
  swr_free(&swr);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
}

bool FfmpegSound::Open(std::string& error) {
  // What FFmpeg says of the file here, the pictures' reader says with the
  // movie's name.
  if (!OpenLocalMovie(path, format, error)) return false;
  ProbeStreams(format);
  const AVStream* video = nullptr;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* s = format->streams[i];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !stream)
      stream = s;
    else
      s->discard = AVDISCARD_ALL;
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) && !video)
      video = s;
  }
  if (!stream) return false;  // a silent movie: no error
  const int rate = stream->codecpar->sample_rate;
  if (rate != 0 && (rate < kMinTrackRate || rate > kMaxTrackRate)) {
    error = "The sound of movie " + path + " claims " + std::to_string(rate) + " samples a second; a sound track has " +
            std::to_string(kMinTrackRate) + " to " + std::to_string(kMaxTrackRate) + ".";
    return false;
  }
  if (stream->time_base.num <= 0 || stream->time_base.den <= 0) {
    error = "The sound of movie " + path + " has no time base.";
    return false;
  }
  // Frame 0 of the pictures is the start of the movie.
  if (video && video->start_time != AV_NOPTS_VALUE && video->time_base.num > 0 && video->time_base.den > 0)
    origin = av_rescale_q(video->start_time, video->time_base, stream->time_base);
  else if (stream->start_time != AV_NOPTS_VALUE)
    origin = stream->start_time;

  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) {
    error = "The sound of movie " + path + " uses the format " + avcodec_get_name(stream->codecpar->codec_id) +
            ", which cannot be decoded.";
    return false;
  }
  codec = avcodec_alloc_context3(decoder);
  packet = av_packet_alloc();
  frame = av_frame_alloc();
  if (!codec || !packet || !frame) {
    error = "Out of memory opening the sound of movie " + path + ".";
    return false;
  }
  int result = avcodec_parameters_to_context(codec, stream->codecpar);
  codec->pkt_timebase = stream->time_base;
  codec->thread_count = 1;
  if (result >= 0) result = avcodec_open2(codec, decoder, nullptr);
  if (result < 0) {
    error = "Could not start decoding the sound of movie " + path + ": " + FfmpegErrorText(result) + ".";
    return false;
  }
  return true;
}

int64_t FfmpegSound::PositionOf(int64_t timestamp) const {
  int64_t sinceStart = 0;
  if (__builtin_sub_overflow(timestamp, origin, &sinceStart)) return next;
  return av_rescale_q_rnd(sinceStart, stream->time_base, AVRational{1, MovieSound::kRate},
                          AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

bool FfmpegSound::SeekTo(int64_t target) {
  lastError.clear();
  const int64_t timestamp =
      origin + av_rescale_q(target, AVRational{1, MovieSound::kRate}, stream->time_base);
  int result = av_seek_frame(format, stream->index, timestamp, AVSEEK_FLAG_BACKWARD);
  if (result < 0) result = av_seek_frame(format, stream->index, origin, AVSEEK_FLAG_BACKWARD);
  if (result < 0) result = avformat_seek_file(format, -1, INT64_MIN, 0, 0, 0);
  if (result < 0) {
    lastError = "Could not seek in the sound of movie " + path + ": " + FfmpegErrorText(result) + ".";
    ended = true;
    return false;
  }
  avcodec_flush_buffers(codec);
  swr_free(&swr);  // drops what it held back
  heldBack = false;
  chunkFrames = 0;
  chunkStart = target;
  placed = false;
  next = target;
  inputEnded = flushed = ended = false;
  return true;
}

int64_t FfmpegSound::Read(int16_t* out, int64_t frames) {
  int64_t done = 0;
  while (done < frames) {
    const int64_t want = frames - done;
    if (chunkFrames > 0 && chunkStart > next) {
      // Before the track's next sound: silence.
      const int64_t n = std::min(chunkStart - next, want);
      std::memset(out + done * 2, 0, size_t(n) * 4);
      next += n;
      done += n;
      continue;
    }
    if (chunkFrames > 0 && chunkStart + chunkFrames > next) {
      const int64_t from = next - chunkStart;
      const int64_t n = std::min(chunkFrames - from, want);
      std::memcpy(out + done * 2, chunk.data() + from * 2, size_t(n) * 4);
      next += n;
      done += n;
      continue;
    }
    if (ended) break;
    More more = DecodeMore();
    if (more == More::End) {
      ended = true;
      break;
    }
    if (more == More::Failed) {
      ended = true;
      return done > 0 ? done : -1;
    }
  }
  return done;
}

FfmpegSound::More FfmpegSound::DecodeMore() {
  if (heldBack) {
    More more = ConvertHeldBack();
    if (more != More::End) return more;
  }
  int damaged = 0;
  for (;;) {
    int result = avcodec_receive_frame(codec, frame);
    if (result >= 0) {
      More converted = Convert(frame);
      av_frame_unref(frame);
      if (converted == More::End) continue;  // nothing came out yet
      return converted;
    }
    if (result == AVERROR(EAGAIN)) {
      // What the reader says of a damaged or cut file, the pictures' reader
      // says too, with the movie's name: it is not said twice.
      FfmpegMessages quiet;
      for (;;) {
        result = av_read_frame(format, packet);
        if (result < 0 || packet->stream_index == stream->index) break;
        av_packet_unref(packet);
      }
      if (result < 0) {
        inputEnded = true;
        avcodec_send_packet(codec, nullptr);  // hands out what the decoder holds back
        continue;
      }
      result = avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
      if (result == AVERROR_INVALIDDATA && ++damaged < kMaxDamagedInARow) continue;  // a damaged packet is skipped
      if (result < 0 && result != AVERROR(EAGAIN)) {
        lastError = "Could not decode the sound of movie " + path + ": " + FfmpegErrorText(result) + ".";
        return More::Failed;
      }
      continue;
    }
    if (result == AVERROR_EOF) {
      if (!flushed && swr) {
        flushed = true;
        More rest = Convert(nullptr);
        if (rest == More::Got) return rest;
      }
      return More::End;
    }
    if (result == AVERROR_INVALIDDATA && ++damaged < kMaxDamagedInARow) continue;
    lastError = "Could not decode the sound of movie " + path + ": " + FfmpegErrorText(result) + ".";
    return More::Failed;
  }
}

bool FfmpegSound::Resampler(const AVFrame* input) {
  if (swr && input->format == source.format && input->sample_rate == source.rate &&
      av_channel_layout_compare(&input->ch_layout, &source.layout) == 0)
    return true;
  swr_free(&swr);
  if (input->sample_rate < kMinTrackRate || input->sample_rate > kMaxTrackRate || input->ch_layout.nb_channels <= 0 ||
      input->ch_layout.nb_channels > kMaxTrackChannels)
    return false;
  // A mono track plays at its full level on both sides, as the mixer plays
  // mono sounds: it is converted as mono and doubled here.
  mono = input->ch_layout.nb_channels == 1;
  AVChannelLayout out = mono ? AVChannelLayout(AV_CHANNEL_LAYOUT_MONO) : AVChannelLayout(AV_CHANNEL_LAYOUT_STEREO);
  AVChannelLayout in{};
  if (av_channel_layout_copy(&in, &input->ch_layout) < 0) return false;
  const bool made = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, MovieSound::kRate, &in,
                          AVSampleFormat(input->format), input->sample_rate, 0, nullptr) >= 0 &&
                    swr_init(swr) >= 0;
  av_channel_layout_uninit(&in);
  if (!made) {
    swr_free(&swr);
    return false;
  }
  source.format = input->format;
  source.rate = input->sample_rate;
  av_channel_layout_uninit(&source.layout);
  av_channel_layout_copy(&source.layout, &input->ch_layout);
  return true;
}

FfmpegSound::More FfmpegSound::Convert(const AVFrame* input) {
  if (input && !Resampler(input)) {
    lastError = "The sound of movie " + path + " has a format that cannot be converted.";
    return More::Failed;
  }
  const int room = swr_get_out_samples(swr, input ? input->nb_samples : 0);
  if (room < 0) {
    lastError = "The sound of movie " + path + " could not be converted.";
    return More::Failed;
  }
  if (room == 0) return More::End;
  return ConvertInto(input ? input->extended_data : nullptr, input ? input->nb_samples : 0,
                     std::min(room, kMaxChunkFrames), input);
}

FfmpegSound::More FfmpegSound::ConvertHeldBack() {
  // No input, but not the end either (unless the track was flushed already):
  // one pointer a channel, none of them read.
  const uint8_t* const none[kMaxTrackChannels] = {};
  return ConvertInto(flushed ? nullptr : none, 0, kMaxChunkFrames, nullptr);
}

// `input` null flushes the resampler (the end of the track).
FfmpegSound::More FfmpegSound::ConvertInto(const uint8_t* const* input, int samples, int room,
                                           const AVFrame* placeBy) {
  chunk.resize(size_t(room) * 2);
  uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(chunk.data())};
  const int got = swr_convert(swr, planes, room, const_cast<const uint8_t**>(input), samples);
  if (got < 0) {
    heldBack = false;
    lastError = "The sound of movie " + path + " could not be converted.";
    return More::Failed;
  }
  heldBack = got == room;
  const int64_t start = chunkStart + chunkFrames;
  if (!placed && placeBy) {
    chunkStart = placeBy->best_effort_timestamp != AV_NOPTS_VALUE ? PositionOf(placeBy->best_effort_timestamp) : next;
    placed = true;
  } else {
    chunkStart = start;
  }
  if (mono)
    for (int i = got; i-- > 0;) chunk[size_t(i) * 2] = chunk[size_t(i) * 2 + 1] = chunk[size_t(i)];
  chunkFrames = got;
  return got > 0 ? More::Got : More::End;
}

}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::MovieSoundBackend* qv_open_movie_sound(const char* path,
                                                                                                 std::string* error) {
  error->clear();
  auto sound = std::make_unique<platform::FfmpegSound>();
  sound->path = path;
  if (!sound->Open(*error)) return nullptr;
  return sound.release();
}
