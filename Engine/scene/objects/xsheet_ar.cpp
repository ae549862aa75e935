/*
 * Plays a movie sheet as a scripted object: a script names the sheet, LoadSheet reads it from the
 * archive and opens one movie per layer, and EngRun moves the clock and seeks the layers when the
 * sheet frame changes. The name asked for and the name loaded are kept apart, so a sheet named
 * after the first run waits until EngReset loads it. Layer movies go back to the processor before
 * another sheet is opened and on destruction.
 */
#include "scene/objects/xsheet_ar.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "archive/cif.h"
#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "render/bink_movie.h"
#include "render/movie_processor.h"
#include "scene/scripted_context.h"
#include "script/script_state.h"

namespace {

constexpr const char* kLoadModule = "XsheetAR::EngRunOnce";

// Case is ignored but lengths must match, so asking for "WAVES.XSH" while "waves.xsh" is loaded
// causes no reload.
bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::toupper(static_cast<unsigned char>(x)) ==
                                                std::toupper(static_cast<unsigned char>(y)); });
}

}  // namespace

XsheetAR::XsheetAR(UI::EventHandler& context, CMovieProcessor* movies, std::function<double()> effectsVolume)
    : AR(kMetatable, context), movies_(movies), effectsVolume_(std::move(effectsVolume)) {}

XsheetAR::~XsheetAR() { ReleaseLayers(); }

void XsheetAR::EngLoad(lua_State* L) {
  lua_getfield(L, 1, "xsheet");
  // The exact type is tested because lua_isstring would also accept numbers: xsheet = 5 is refused
  // here.
  if (lua_type(L, -1) != LUA_TSTRING) Lua::RaiseError(L, Format("Field %s must be a string", "xsheet"));
  requested_ = Lua::ToString(L, -1);
  requestedBy_ = Scene::ScriptedContext::DescribeCaller(L);
  lua_pop(L, 1);
  LoadSheet();
}

// The destructor comes through here too, so the movie processor must outlive this object.
void XsheetAR::ReleaseLayers() {
  for (BinkMovie*& layer : layers_) {
    if (layer && movies_) movies_->Remove(layer);
    layer = nullptr;
  }
  sheet_.reset();
}

void XsheetAR::LoadSheet() {
  if (requested_.empty() || SameName(requested_, loaded_)) return;
  ReleaseLayers();
  // Set again only as the last step, so a sheet that failed halfway is not taken for loaded and
  // the next call tries it again.
  loaded_.clear();
  // The lines after each call use what was just checked, so FatalError must not return.
  const auto fail = [this](const std::string& reason) {
    FatalError(kLoadModule, Format("Could not open Xsheet file %s: %s", requested_.c_str(), reason.c_str()));
  };
  Cif* archive = Lua::State::GetConfig().archive;
  if (!archive) fail("there is no archive");
  std::optional<std::string> bytes = archive->ExtractFile("CIFTREE", requested_, nullptr, Cif::Content::kData);
  if (!bytes) fail(archive->LastError());
  std::string reason;
  std::optional<Xsheet> sheet = ParseXsheet(*bytes, reason);
  if (!sheet) fail(reason + " - file " + archive->LastPlace());
  if (!movies_) fail("there are no movies here");

  clock_.SetRate(sheet->rate);
  clock_.Reset(std::max(sheet->frameCount - 1, 0));
  const std::string askedBy = "the xsheet " + requested_ + (requestedBy_.empty() ? "" : " of " + requestedBy_);
  for (int i = 0; i < sheet->layerCount; ++i) {
    const platform::IntRect& onScreen = sheet->rects[size_t(i)];
    // Both rectangles have the same size, so the movie is not scaled: (100, 50, 132, 66) on screen
    // takes (0, 0, 32, 16) of the movie.
    const platform::IntRect source{0, 0, onScreen.Width(), onScreen.Height()};
    layers_[size_t(i)] = movies_->LoadMovie(sheet->names[size_t(i)], &source, &onScreen, askedBy);
    if (effectsVolume_) layers_[size_t(i)]->SetGroupVolume(effectsVolume_());
  }
  sheet_ = std::move(sheet);
  ShowFrame(0);
  loaded_ = requested_;
}

void XsheetAR::ShowFrame(int32_t frame) {
  if (!sheet_) return;
  // ParseXsheet admits no sheet of less than one frame, so the upper bound is at least 0.
  frame = std::clamp(frame, 0, sheet_->frameCount - 1);
  for (int i = 0; i < Xsheet::kMaxLayers; ++i)
    if (layers_[size_t(i)]) layers_[size_t(i)]->Seek(sheet_->Entry(frame, i));
}

void XsheetAR::EngRunOnce() {
  LoadSheet();
  ranOnce_ = true;
}

void XsheetAR::EngRun() {
  const int32_t before = clock_.GetFrame();
  clock_.Advance(GetElapsedTime());
  if (clock_.GetFrame() != before) ShowFrame(clock_.GetFrame());
  if (clock_.IsFinished() && !GetLocalPaused()) {
    // Pausing comes before the call, so the next run does not call OnPause again, and a handler
    // that resets or unpauses the object is not overruled afterwards.
    SetPaused(true);
    if (GetScriptState()) CallOverride("OnPause", 0, 0);
  }
}

void XsheetAR::EngRender() const {
  if (!sheet_) FatalError("XsheetAR::EngRender", "Xsheet rendered with an xsheet of \"\"");
  for (BinkMovie* layer : layers_)
    if (layer) layer->Render(0xFFFFFFFF, GetTransform());
}

bool XsheetAR::EngReset(lua_State*) {
  clock_.Rewind();
  // LoadSheet returns early when the sheet is unchanged, so the rewound frame has to be shown
  // here.
  ShowFrame(0);
  SetPaused(false);
  LoadSheet();
  return true;
}

int XsheetAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "xsheet") return Lua::PushString(L, requested_);
  if (name == "paused") return Lua::PushBool(L, GetLocalPaused());
  if (name == "frame") return Lua::PushInteger(L, clock_.GetFrame());
  // A sheet of 48 frames gives the clock 47 as its last frame, and scripts read 46.
  if (name == "lastFrame") return Lua::PushInteger(L, clock_.GetLastFrame() - 1);
  return 0;
}

int XsheetAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "xsheet") {
    requested_ = Lua::CheckString(L, 3);
    requestedBy_ = Scene::ScriptedContext::DescribeCaller(L);
    if (!ranOnce_) LoadSheet();
  } else if (name == "paused") {
    SetPaused(Lua::CheckBool(L, 3));
  } else if (name == "frame") {
    const int32_t before = clock_.GetFrame();
    clock_.SetFrame(Lua::CheckInteger(L, 3));
    if (clock_.GetFrame() != before) ShowFrame(clock_.GetFrame());
  } else {
    return -1;
  }
  return 0;
}
