#include "platform/video/ffmpeg/ffmpeg_error.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace platform {

std::string FfmpegErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool OpenLocalMovie(const std::string& path, AVFormatContext*& format, std::string& error) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });

  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int result = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, &options);
  av_dict_free(&options);
  if (result < 0) {
    error = "Could not open movie " + path + ": " + FfmpegErrorText(result) + ".";
    return false;
  }
  return true;
}

void ProbeStreams(AVFormatContext* format) { avformat_find_stream_info(format, nullptr); }

}  // namespace platform
