/*
 * FFmpeg's log output goes to the newest living FfmpegMessages on the calling thread, so errors
 * can carry the library's own words. The constructor installs the process-wide hook once and makes
 * its object the thread's current one; the destructor puts the previous one back, so objects must
 * be destroyed in reverse order of creation. Opening and probing each collect into a local object
 * and copy its text out.
 */
#include "platform/video/ffmpeg/ffmpeg_error.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {

constexpr size_t kMaxKeptText = 600;

thread_local FfmpegMessages* t_messages = nullptr;

void LogHook(void* context, int level, const char* format, va_list args) {
  // FFmpeg hands a custom callback messages of every level, so the filtering has to happen here.
  if (level > av_log_get_level()) return;
  if (!t_messages) {
    av_log_default_callback(context, level, format, args);
    return;
  }
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  t_messages->Add(text);
}

// FFmpeg says only what is wrong, and through the hook.
void QuietenLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(&LogHook);
  });
}

}  // namespace

FfmpegMessages::FfmpegMessages() : outer_(t_messages) {
  QuietenLibrary();
  t_messages = this;
}

FfmpegMessages::~FfmpegMessages() { t_messages = outer_; }

void FfmpegMessages::Add(const std::string& message) {
  std::string line = message;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty() || text_.size() >= kMaxKeptText) return;
  if (!text_.empty()) text_ += "; ";
  text_ += line;
  // Cut text is 603 characters long with its dots, so the size check above turns away whatever
  // follows.
  if (text_.size() > kMaxKeptText) text_.replace(kMaxKeptText, std::string::npos, "...");
}

std::string FfmpegErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool OpenLocalMovie(const std::string& path, AVFormatContext*& format, std::string& error, std::string* saidOnOpen) {
  FfmpegMessages said;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // The prefix keeps a name such as "a:b.mp4" from being parsed as a protocol.
  const int result = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, &options);
  // FFmpeg leaves the options it did not use in the dictionary, which stays the caller's to free.
  av_dict_free(&options);
  if (result < 0) {
    error = "Could not open movie " + path + ": " + FfmpegErrorText(result) +
            (said.Text().empty() ? "" : " (" + said.Text() + ")") + ".";
    return false;
  }
  if (saidOnOpen) *saidOnOpen = said.Text();
  return true;
}

std::string ProbeStreams(AVFormatContext* format) {
  FfmpegMessages said;
  avformat_find_stream_info(format, nullptr);
  return said.Text();
}

}  // namespace platform
