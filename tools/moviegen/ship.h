#pragma once
// The pictures and the sound of the sample game's ending: the cut-scene
// "SHIP" (a stormy night: the lighthouse's beam sweeps the sea while a ship
// passes the rocks) and the still "DAWN" behind the last scene. Both fill the
// 800 x 480 view. Tests read the constants to know what the game shows.

#include <cstdint>

namespace moviegen {

constexpr int32_t kEndingWidth = 800, kEndingHeight = 480;
// Eight seconds at the 15 frames a second movies play at.
constexpr int32_t kShipFrames = 120;
constexpr int32_t kShipSoundRate = 22050;
// The lamp's light at the top of the tower: lit in every frame of the movie.
constexpr int32_t kShipLampX = 100, kShipLampY = 126;
constexpr uint32_t kShipLampRgb = 0xFFE9A0;
// A point of open sky at the top of the dawn, and its colour.
constexpr int32_t kDawnSkyX = 400, kDawnSkyY = 8;
constexpr uint32_t kDawnSkyTopRgb = 0x2A3A66;

// Frame `frame` of the cut-scene, width x height BGRA (rows top first).
void DrawShip(int32_t frame, int32_t width, int32_t height, uint8_t* bgra);
// The cut-scene's sound track, mono at kShipSoundRate: the sea and the wind,
// the ship's horn and its bell. `count` samples from sample `first` on; each
// sample depends on its number only.
void ShipSound(int64_t first, int32_t count, int16_t* samples);
// The dawn over the sea, one picture (`frame` is ignored).
void DrawDawn(int32_t frame, int32_t width, int32_t height, uint8_t* bgra);

}  // namespace moviegen
