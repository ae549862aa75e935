#pragma once
// Turns fuzz bytes into a scene script: a readable Lua text of script
// actions over the whole script surface. Every scene object kind is made
// with values from a small dictionary (valid, wrong type, NaN, huge,
// negative, empty, nil), its fields are read and written, the methods of the
// objects and globals are called, objects are deleted, frames are hurried
// (FastForward), messages sent, and hooks installed whose bodies are drawn
// the same way: so hooks call back into the object that runs them, delete
// it, reset it, or run in coroutines that are then dropped and collected.
//
// The text runs in a scene of the sample game (script_world.h); it only uses
// `Fuzz:Check()` and `Fuzz:Collect()`, which the world gives every state, besides the game's own
// globals. Loops are bounded and nothing grows with the input beyond its
// length, so a hang or runaway memory is the engine's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// What the dictionary knows of one scene object kind (`AR:<name>{...}`) or
// one global: the fields it reads and writes, the methods it is called with
// and the hooks it runs.
struct ScriptKind {
  std::string name;
  std::string validTable;  // a creation table that works in the sample game ("" for globals)
  std::vector<std::string> fields;
  std::vector<std::string> methods;
  std::vector<std::string> hooks;
};

// The scene object kinds, the script-made objects (physics bodies, shapes,
// joints, panels, particle stages) and the globals the dictionary reaches.
const std::vector<ScriptKind>& SceneObjectKinds();
const std::vector<ScriptKind>& MadeObjectKinds();
const std::vector<ScriptKind>& GlobalKinds();

// The scene script for `bytes`, and how many frames to run it for.
struct GeneratedScript {
  std::string lua;
  int frames = 0;
};
GeneratedScript ScriptFromBytes(std::string_view bytes);

// The frame count a saved script asks for in its first line ("-- frames N"),
// or `fallback`.
int FramesOf(const std::string& lua, int fallback);

}  // namespace fuzz
