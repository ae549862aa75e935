#pragma once
// Where the program and the player's files live, and how file names written
// for a case-insensitive file system are found on this one.

#include <string>
#include <string_view>

namespace platform {

// The folder that holds the running executable, without a trailing slash.
std::string ProgramFolder();
// The running executable's file name without folder and extension ("game").
std::string ProgramName();

// The per-user folder of a game: $XDG_DATA_HOME/<title>, else
// ~/.local/share/<title>. Not created here.
std::string UserFolder(std::string_view title);

// Rewrites a path the way a game's data names it: '\' becomes '/', a drive
// letter ("C:") is dropped. Nothing on disk is consulted.
std::string NormalizePath(std::string_view path);

// Finds an existing file or folder for a path written without regard to case:
// the normalised path as it stands first, then each component matched against
// the folder's entries ignoring ASCII case. When nothing matches, the
// normalised path is returned unchanged so that callers report the name they
// were given.
std::string ResolvePath(std::string_view path);

// The last component of a path ('/' or '\' separated), and that without its
// extension.
std::string_view BaseName(std::string_view path);
std::string_view StripExtension(std::string_view name);

}  // namespace platform
