/*
 * Sets up the common part of a scene, including its depth.
 */
#include "scene/scene_context.h"

namespace Scene {

Context::Context(Stream& stream, std::string scriptName, int32_t frame)
    : stream_(stream), scriptName_(std::move(scriptName)), frame_(frame) {
  SetZ(kLocalZ);
}

}  // namespace Scene
