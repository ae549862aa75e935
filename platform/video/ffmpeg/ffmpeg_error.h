#pragma once
// The text of an FFmpeg error code, for messages that say why a movie failed.

#include <string>

namespace platform {

std::string FfmpegErrorText(int code);

}  // namespace platform
