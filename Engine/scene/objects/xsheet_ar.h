#pragma once
// Up to four layer movies driven frame by frame by a movie sheet from the
// main archive (scene/objects/xsheet_file.h): the sheet's frames go by at its
// own rate, each layer movie shows the frame the sheet gives it, the layers
// are drawn in order, and at the end of the sheet the object pauses itself
// and calls "OnPause".
//
//   waves = AR:Xsheet{ xsheet = "Waves.xsh", OnPause = function(self) ... end }
//
// A sheet that cannot be read, or that is malformed, stops the program with
// the reason.

#include <lua.hpp>

#include <array>
#include <optional>
#include <string>

#include "base/frame_clock.h"
#include "scene/ar.h"
#include "scene/objects/xsheet_file.h"

#include <functional>

class BinkMovie;
class CMovieProcessor;

class XsheetAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.XsheetAR";

  // Layer movies are loaded from `movies`; null: none can be. Their sound
  // plays at the effects group's volume, which `effectsVolume` answers
  // (0..1; none: 1).
  XsheetAR(UI::EventHandler& context, CMovieProcessor* movies, std::function<double()> effectsVolume = {});
  ~XsheetAR() override;

  const std::optional<Xsheet>& Sheet() const { return sheet_; }
  const BinkMovie* Layer(int i) const { return layers_[static_cast<size_t>(i)]; }
  const FrameClock& Clock() const { return clock_; }

 protected:
  void EngRunOnce() override;
  void EngRun() override;
  void EngRender() const override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State* L) override;

 private:
  // Loads the requested sheet unless it is loaded already (or none is named).
  void LoadSheet();
  void ReleaseLayers();
  // Every layer movie to its frame of sheet frame `frame`.
  void ShowFrame(int32_t frame);

  CMovieProcessor* movies_;
  std::function<double()> effectsVolume_;
  FrameClock clock_{0, 0.0};
  std::optional<Xsheet> sheet_;
  std::array<BinkMovie*, Xsheet::kMaxLayers> layers_{};
  std::string requested_;
  // Who asked for the xsheet, for the report of a movie it cannot load.
  std::string requestedBy_;
  std::string loaded_;
  bool ranOnce_ = false;
};
