#pragma once
// Who is playing: the name written into save headers.

#include <string>

namespace platform {

// The login name: $USER when set and not empty, else the password database's
// entry for the effective user, else empty. Bytes as the system gives them
// (UTF-8).
std::string UserName();

}  // namespace platform
