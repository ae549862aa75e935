#pragma once
// Movie sheets ("xsheets"): a file that names up to four layer movies, places
// each on screen and gives, for every sheet frame, the movie frame each layer
// shows. Little-endian:
//
//   offset  size         content
//   0       34           not read
//   34      2            frame count (signed 16-bit, at least 1)
//   36      2            layer count (signed 16-bit, 0 to 4)
//   38      33 x 4       layer movie names, NUL-terminated, distinct
//   170     2            not read
//   172     16 x 4       layer rectangles: left, top, right, bottom (signed 32-bit)
//   236     4            frames per second (unsigned 32-bit, at least 1)
//   240     24 x frames  per sheet frame six signed 32-bit movie frames (layers use the first four)
//
// The file is at least as long as its frame count says; what follows the last
// frame is not read. ParseXsheet refuses anything else with the reason;
// WriteXsheet writes what it reads, and nothing after the last frame.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/rect.h"

struct Xsheet {
  static constexpr int kMaxLayers = 4;
  static constexpr int kNameBytes = 33;
  static constexpr int kEntriesPerFrame = 6;
  static constexpr size_t kHeaderBytes = 240;
  static constexpr size_t kFrameBytes = 4 * kEntriesPerFrame;

  int32_t frameCount = 0;
  int32_t layerCount = 0;
  std::array<std::string, kMaxLayers> names;
  std::array<platform::IntRect, kMaxLayers> rects{};
  uint32_t rate = 0;
  // frameCount x kEntriesPerFrame movie frames.
  std::vector<int32_t> entries;

  int32_t Entry(int32_t frame, int32_t layer) const {
    return entries[static_cast<size_t>(frame) * kEntriesPerFrame + static_cast<size_t>(layer)];
  }
};

// The sheet in `bytes`, or nothing with `reason` saying what is wrong.
std::optional<Xsheet> ParseXsheet(std::string_view bytes, std::string& reason);
// The file of `sheet`; names are cut to 32 bytes.
std::string WriteXsheet(const Xsheet& sheet);
