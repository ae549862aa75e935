#pragma once
// The text of an FFmpeg error code, for messages that say why a movie failed,
// and the one way a movie file is opened.

#include <string>

struct AVFormatContext;

namespace platform {

std::string FfmpegErrorText(int code);

// While one lives, FFmpeg's own messages on this thread are kept in it
// instead of printed: they name no file, and the movie code says what they
// mean with the movie's file. Elsewhere FFmpeg prints its errors as it will.
class FfmpegMessages {
 public:
  FfmpegMessages();
  ~FfmpegMessages();
  FfmpegMessages(const FfmpegMessages&) = delete;
  FfmpegMessages& operator=(const FfmpegMessages&) = delete;

  // What FFmpeg said, each message without its line break, joined by "; ";
  // empty when it said nothing. Bounded: a damaged file may make it say much.
  const std::string& Text() const { return text_; }

  // Called by the log hook.
  void Add(const std::string& message);

 private:
  FfmpegMessages* outer_;
  std::string text_;
};

// Opens `path` as a local file only (a movie must not make FFmpeg open URLs
// or playlists) with FFmpeg's own messages held to errors, and reads its
// headers. False with `error` set when it cannot be opened. What FFmpeg
// said of a file that opened all the same goes to `said` when given.
bool OpenLocalMovie(const std::string& path, AVFormatContext*& format, std::string& error,
                    std::string* said = nullptr);

// Fills in what the headers leave out, decoding a little of each stream
// where it must; a failure here shows up later. Answers what FFmpeg said.
std::string ProbeStreams(AVFormatContext* format);

}  // namespace platform
