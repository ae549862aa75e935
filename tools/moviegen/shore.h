#pragma once
// The pictures of the shore panorama at the foot of the lighthouse: one view
// per frame, under an evening sky. View 0 looks out to sea over the surf,
// a ship's light far out; view 1 shows the cliff with the gulls' nest high
// up on it; the last view
// shows the tower's foot and its door. What lies where is shared with the
// shore's scene script through the constants below.

#include <cstdint>

namespace moviegen {

constexpr int32_t kShoreViews = 6;
constexpr int32_t kShoreWidth = 800, kShoreHeight = 480;
// The view with the nest, and the nest's box on screen in it.
constexpr int32_t kShoreNestView = 1;
constexpr int32_t kNestLeft = 520, kNestTop = 70, kNestRight = 640, kNestBottom = 130;
// The view with the tower's door, and the door's box.
constexpr int32_t kShoreTowerView = kShoreViews - 1;
constexpr int32_t kDoorLeft = 370, kDoorTop = 250, kDoorRight = 430, kDoorBottom = 350;

// Draws view `view` into `bgra` (rows of kShoreWidth * 4 bytes, B, G, R, A
// each, top row first).
void DrawShoreView(int32_t view, uint8_t* bgra);

}  // namespace moviegen
