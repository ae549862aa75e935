/*
 * Encodes a run of drawn pictures, and sound if asked for, into a movie file through FFmpeg.
 * WriteMovie checks the format, opens the encoders, creates the file and writes its header. Each
 * picture then goes from a BGRA buffer through the scaler to the picture encoder, followed by the
 * sound for that picture's time. Both encoders hand their output to one muxer through Writer's
 * single packet, and both are flushed before the trailer is written.
 */
#include "platform/video/movie_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/video/ffmpeg/ffmpeg_error.h"

namespace platform {
namespace {

struct Encoding {
  const char* encoder;
  AVPixelFormat opaque;
  AVPixelFormat withAlpha;  // AV_PIX_FMT_NONE: the codec keeps no alpha
};

Encoding EncodingOf(MovieCodec codec) {
  switch (codec) {
    case MovieCodec::Mpeg4:
      return {"mpeg4", AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
    case MovieCodec::Ffv1:
      return {"ffv1", AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGRA};
    case MovieCodec::Png:
      return {"png", AV_PIX_FMT_RGB24, AV_PIX_FMT_RGBA};
    case MovieCodec::Qtrle:
      return {"qtrle", AV_PIX_FMT_RGB24, AV_PIX_FMT_ARGB};
    case MovieCodec::Vp8:
      return {"libvpx", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVA420P};
  }
  // Reached only by a value outside the enumerators: with no pixel format either way, WriteMovie
  // gives up before it looks for an encoder.
  return {"", AV_PIX_FMT_NONE, AV_PIX_FMT_NONE};
}

// Everything one write holds, released whatever way it ends.
struct Writer {
  ~Writer() {
    sws_freeContext(scaler);
    av_frame_free(&soundFrame);
    avcodec_free_context(&soundCodec);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    // Must come before the context is freed, since `pb` is reached through it. Containers flagged
    // AVFMT_NOFILE never had `pb` opened here.
    if (output && !(output->oformat->flags & AVFMT_NOFILE)) avio_closep(&output->pb);
    avformat_free_context(output);
  }

  // Hands the encoder one frame (null: the end) and writes what it gives back.
  int Encode(const AVFrame* picture) { return Encode(codec, stream, picture); }
  int Encode(AVCodecContext* encoder, AVStream* to, const AVFrame* input) {
    // One frame in may give no packet or several, so packets are drained until the encoder wants
    // more input (EAGAIN) or is flushed (EOF); both count as success.
    int result = avcodec_send_frame(encoder, input);
    while (result >= 0) {
      result = avcodec_receive_packet(encoder, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
      if (result < 0) break;
      // avformat_write_header may have changed the stream's time base, so timestamps are converted
      // from the encoder's. With 1/25 in the encoder and 1/12800 in the stream, 3 becomes 1536.
      av_packet_rescale_ts(packet, encoder->time_base, to->time_base);
      packet->stream_index = to->index;
      // Takes over the packet's data and leaves it blank, so it needs no unref and can serve the
      // other encoder next.
      result = av_interleaved_write_frame(output, packet);
    }
    return result;
  }

  // Sound frames up to (not including) frame `end` of the track; with a
  // packet size asked for, whole packets only unless it is the `last` call.
  int EncodeSoundUpTo(int64_t end, const MovieFormat& format, bool last) {
    const int32_t packet = format.soundPacketFrames > 0 ? format.soundPacketFrames : kSoundFrameSize;
    // At 25 pictures and 48000 sound frames a second, `end` goes 1920, 3840, 5760. With packets of
    // 4096 nothing is written until the third call, which writes one and leaves 1664 for later;
    // with no size asked for, the first call writes 1024 and then 896.
    while (soundWritten < end && (format.soundPacketFrames == 0 || last || end - soundWritten >= packet)) {
      const int32_t count = int32_t(std::min<int64_t>(end - soundWritten, packet));
      int result = av_frame_make_writable(soundFrame);
      if (result < 0) return result;
      soundFrame->nb_samples = count;
      format.sound(soundWritten, count, reinterpret_cast<int16_t*>(soundFrame->data[0]));
      soundFrame->pts = soundWritten;
      result = Encode(soundCodec, soundStream, soundFrame);
      if (result < 0) return result;
      soundWritten += count;
    }
    return 0;
  }

  static constexpr int32_t kSoundFrameSize = 1024;
  AVFormatContext* output = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  AVStream* soundStream = nullptr;
  AVCodecContext* soundCodec = nullptr;
  AVFrame* soundFrame = nullptr;
  // Sound frames handed to the encoder so far; also the timestamp of the next ones and the
  // position asked of `format.sound`.
  int64_t soundWritten = 0;
};

// Sound frames that play before picture `number` starts.
int64_t SoundFramesBefore(int64_t number, const MovieFormat& format) {
  // Worked out from the picture's number instead of adding up a rounded share per picture, so
  // rounding never accumulates. At 30000/1001 and 48000, picture 1 starts at 1601.6, rounded to
  // 1602, and picture 5 at exactly 8008.
  return av_rescale(number * format.rate.denominator, format.soundRate, format.rate.numerator);
}

}  // namespace

// The format checks and both encoders come before the file is opened, so a refused format leaves a
// file already at `path` untouched. A `frameCount` of 0 is accepted and calls neither `draw` nor
// `format.sound`.
bool WriteMovie(const std::string& path, const MovieFormat& format, int32_t frameCount,
                const std::function<void(int32_t number, uint8_t* bgra)>& draw, std::string& error) {
  // Set once the file has been opened for writing; until then `fail` must not delete what is at
  // `path`.
  bool created = false;
  auto fail = [&](const std::string& why, int code = 0) {
    if (created) std::remove(path.c_str());  // no half-written movie is left behind
    error = "Could not write movie " + path + ": " + why + (code < 0 ? " (" + FfmpegErrorText(code) + ")" : "") + ".";
    return false;
  };
  if (format.width <= 0 || format.height <= 0 || format.width > 8192 || format.height > 8192 ||
      format.rate.numerator <= 0 || format.rate.denominator <= 0 || frameCount < 0)
    return fail("bad size, rate or frame count");
  Encoding encoding = EncodingOf(format.codec);
  AVPixelFormat pixelFormat = format.alpha ? encoding.withAlpha : encoding.opaque;
  if (pixelFormat == AV_PIX_FMT_NONE) return fail("the codec keeps no alpha");
  const AVCodec* encoder = avcodec_find_encoder_by_name(encoding.encoder);
  if (!encoder) return fail(std::string("no encoder ") + encoding.encoder);

  Writer w;
  // With no format named, FFmpeg picks the container from the path's extension.
  int result = avformat_alloc_output_context2(&w.output, nullptr, nullptr, path.c_str());
  if (result < 0 || !w.output) return fail("unknown container", result);
  w.stream = avformat_new_stream(w.output, nullptr);
  w.codec = avcodec_alloc_context3(encoder);
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.stream || !w.codec || !w.frame || !w.packet) return fail("out of memory");

  AVCodecContext* c = w.codec;
  c->width = format.width;
  c->height = format.height;
  c->pix_fmt = pixelFormat;
  // The inverse of the rate, so that a picture's number is its timestamp: at 30000/1001, one tick
  // lasts 1001/30000 s.
  c->time_base = AVRational{format.rate.denominator, format.rate.numerator};
  c->framerate = AVRational{format.rate.numerator, format.rate.denominator};
  c->gop_size = format.keyFrameInterval;
  c->thread_count = 1;
  if (format.codec == MovieCodec::Mpeg4) {
    c->max_b_frames = format.bFrames;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // Constant quality at quantizer 2, expressed in FFmpeg's lambda units, instead of a target bit
    // rate.
    c->global_quality = FF_QP2LAMBDA * 2;
  }
  if (format.codec == MovieCodec::Vp8) {
    c->bit_rate = 4000000;
    c->qmin = 0;
    c->qmax = 8;
    av_opt_set(c->priv_data, "deadline", "realtime", 0);
    av_opt_set_int(c->priv_data, "cpu-used", 8, 0);
    av_opt_set_int(c->priv_data, "auto-alt-ref", 0, 0);  // libvpx refuses alt-ref frames with alpha
  }
  // Such containers keep the codec's headers in their own header. The flag has to be set before
  // avcodec_open2, which produces them, and the parameters copied to the stream afterwards carry
  // them along.
  if (w.output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  result = avcodec_open2(c, encoder, nullptr);
  if (result < 0) return fail("the encoder refused the format", result);
  result = avcodec_parameters_from_context(w.stream->codecpar, c);
  if (result < 0) return fail("the encoder refused the format", result);
  w.stream->time_base = c->time_base;
  w.stream->avg_frame_rate = c->framerate;

  if (format.sound) {
    if (format.soundRate <= 0 || format.soundRate > 192000 || format.soundChannels < 1 || format.soundChannels > 2 ||
        format.soundPacketFrames < 0 || format.soundPacketFrames > (1 << 20))
      return fail("bad sound rate, channels or packet size");
    const AVCodec* soundEncoder = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!soundEncoder) return fail("no PCM encoder");
    w.soundStream = avformat_new_stream(w.output, nullptr);
    w.soundCodec = avcodec_alloc_context3(soundEncoder);
    w.soundFrame = av_frame_alloc();
    if (!w.soundStream || !w.soundCodec || !w.soundFrame) return fail("out of memory");
    AVCodecContext* a = w.soundCodec;
    a->sample_fmt = AV_SAMPLE_FMT_S16;
    a->sample_rate = format.soundRate;
    av_channel_layout_default(&a->ch_layout, format.soundChannels);
    // One tick per sound frame, so `soundWritten` serves directly as the timestamp.
    a->time_base = AVRational{1, format.soundRate};
    if (w.output->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    result = avcodec_open2(a, soundEncoder, nullptr);
    if (result >= 0) result = avcodec_parameters_from_context(w.soundStream->codecpar, a);
    if (result < 0) return fail("the encoder refused the sound format", result);
    w.soundStream->time_base = a->time_base;
    w.soundFrame->format = AV_SAMPLE_FMT_S16;
    w.soundFrame->sample_rate = format.soundRate;
    // Sets the capacity av_frame_get_buffer allocates below: the largest count EncodeSoundUpTo
    // asks for at once. That function then lowers `nb_samples` for shorter packets.
    w.soundFrame->nb_samples = format.soundPacketFrames > 0 ? format.soundPacketFrames : Writer::kSoundFrameSize;
    result = av_channel_layout_copy(&w.soundFrame->ch_layout, &a->ch_layout);
    if (result >= 0) result = av_frame_get_buffer(w.soundFrame, 0);
    if (result < 0) return fail("out of memory", result);
  }

  if (!(w.output->oformat->flags & AVFMT_NOFILE)) {
    result = avio_open(&w.output->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return fail("cannot create the file", result);
    created = true;
  }
  // Both streams must exist with their parameters filled in by now, as the header describes them.
  result = avformat_write_header(w.output, nullptr);
  if (result < 0) return fail("cannot write the header", result);

  w.frame->width = format.width;
  w.frame->height = format.height;
  w.frame->format = pixelFormat;
  result = av_frame_get_buffer(w.frame, 0);
  if (result < 0) return fail("out of memory", result);
  // Input and output have the same size: only the pixel format changes.
  w.scaler = sws_getContext(format.width, format.height, AV_PIX_FMT_BGRA, format.width, format.height, pixelFormat,
                            SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  if (!w.scaler) return fail("cannot convert pictures");

  // One buffer for all pictures, rows packed without padding. It still holds the previous picture
  // when `draw` is called, so `draw` has to cover whatever should not remain.
  std::vector<uint8_t> bgra(size_t(format.width) * size_t(format.height) * 4);
  for (int32_t number = 0; number < frameCount; ++number) {
    draw(number, bgra.data());
    // The encoder may still hold a reference to the last picture, for instance while reordering
    // B-frames; the frame then gets a new buffer instead of being overwritten.
    result = av_frame_make_writable(w.frame);
    if (result < 0) return fail("out of memory", result);
    const uint8_t* source[4] = {bgra.data(), nullptr, nullptr, nullptr};
    int sourcePitch[4] = {format.width * 4, 0, 0, 0};
    sws_scale(w.scaler, source, sourcePitch, 0, format.height, w.frame->data, w.frame->linesize);
    w.frame->pts = number;
    result = w.Encode(w.frame);
    if (result < 0) return fail("encoding failed", result);
    // The sound of this picture's time goes beside it.
    if (format.sound)
      result = w.EncodeSoundUpTo(SoundFramesBefore(number + 1, format), format, number + 1 == frameCount);
    if (result < 0) return fail("encoding the sound failed", result);
  }
  // Pictures the encoder is still holding come out only on this null frame; without it the movie
  // could lose its last ones.
  result = w.Encode(nullptr);
  if (result < 0) return fail("encoding failed", result);
  if (format.sound) {
    result = w.Encode(w.soundCodec, w.soundStream, nullptr);
    if (result < 0) return fail("encoding the sound failed", result);
  }
  // Also writes out packets the muxer still queues for interleaving, so it has to follow both
  // flushes.
  result = av_write_trailer(w.output);
  if (result < 0) return fail("cannot finish the file", result);
  return true;
}

}  // namespace platform
