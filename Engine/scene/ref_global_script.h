#pragma once
// "Ref": the per-scene maker of reference-picture objects ("QV.Ref",
// ref_script.h), exposed once into its scene's state:
//
//   local map = Ref:New{ ref = "s12map", tree = "", mode = "clamp", borderColor = Color:New(...) }
//
// It owns every object it made: an object goes when the script's handle to
// it is collected, the rest when the helper goes, which must be after the
// scene's state is closed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvui/lua/lua_api.h"
#include "scene/ref_file.h"

namespace Lua {

class Ref;

class RefHelper final : public InstanceAPI {
 public:
  static constexpr const char* kMetatable = "QV.RefHelper";

  // The cache the pictures come from; null: none.
  using CacheSource = std::function<RefFile::Cache*()>;

  // Exposed once, into the next state made for `stateKey`.
  RefHelper(const std::string& stateKey, CacheSource cache);
  ~RefHelper() override;
  void PushMetatable(lua_State* L) override;

  // Deletes an object this helper made.
  void Free(Ref* ref);
  // The objects alive.
  size_t Count() const { return refs_.size(); }
  RefFile::Cache* Cache() const { return cache_ ? cache_() : nullptr; }

 private:
  static int New(lua_State* L);

  CacheSource cache_;
  std::vector<std::unique_ptr<Ref>> refs_;
};

}  // namespace Lua
