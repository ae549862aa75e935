#pragma once
// The text of an FFmpeg error code, for messages that say why a movie failed,
// and the one way a movie file is opened.

#include <string>

struct AVFormatContext;

namespace platform {

std::string FfmpegErrorText(int code);

// Opens `path` as a local file only (a movie must not make FFmpeg open URLs
// or playlists) with FFmpeg's own messages held to errors, and reads its
// headers. False with `error` set when it cannot be opened.
bool OpenLocalMovie(const std::string& path, AVFormatContext*& format, std::string& error);

// Fills in what the headers leave out, decoding a little of each stream
// where it must; a failure here shows up later.
void ProbeStreams(AVFormatContext* format);

}  // namespace platform
