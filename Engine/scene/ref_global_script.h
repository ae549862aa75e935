#pragma once
// "Ref": the per-scene maker of reference-picture objects ("QV.Ref",
// ref_script.h), exposed once into its scene's state:
//
//   local map = Ref:New{ ref = "s12map", tree = "", mode = "clamp", borderColor = Color:New(...) }
//
// It owns every object it made: an object goes when the script's handle to
// it is collected, the rest when the helper goes, which must be after the
// scene's state is closed.

#include <memory>
#include <string>
#include <vector>

#include "qvui/lua/lua_api.h"

namespace Lua {

class Ref;

class RefHelper final : public InstanceAPI {
 public:
  static constexpr const char* kMetatable = "QV.RefHelper";

  // Exposed once, into the next state made for `stateKey`.
  explicit RefHelper(const std::string& stateKey);
  ~RefHelper() override;
  void PushMetatable(lua_State* L) override;

  // Deletes an object this helper made.
  void Free(Ref* ref);
  // The objects alive.
  size_t Count() const { return refs_.size(); }

 private:
  static int New(lua_State* L);

  std::vector<std::unique_ptr<Ref>> refs_;
};

}  // namespace Lua
