/*
 * Makes the objects a scene script asks for and owns them until they are deleted. A call such as
 * AR:Timer{ ... } reaches Create, which takes the kind's maker from one table, lets the new object
 * load itself from the script's table and puts it in list B. StepListB gives a loaded object its
 * first update and moves it to list A. UpdateListA, DieAll and SaveAll work on list A alone, and
 * DeleteCollected takes finished objects out of it. The summary object must be the first one made
 * and is also kept in a slot that belongs to the caller.
 */
#include "scene/ar_factory.h"

#include <array>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "qvui/handlers/event_handler.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/ar.h"
#include "scene/objects/anim_ovl_ar.h"
#include "scene/objects/movie_ar.h"
#include "scene/objects/nav_logic_ar.h"
#include "scene/objects/overlay_ar.h"
#include "scene/objects/override_ar.h"
#include "scene/objects/sound_ar.h"
#include "scene/objects/text_ar.h"
#include "scene/objects/timer_ar.h"
#include "scene/objects/transformer_ar.h"
#include "scene/objects/xsheet_ar.h"
#include "scene/particles/particle_ar.h"
#include "scene/physics/physics_ar.h"
#include "scene/scripted_context.h"
#include "scene/summary_ar.h"
#include "sound/sound_player.h"

namespace Lua {

namespace {

struct Kind {
  const char* creator;
  AR::Maker maker;  // null: not built yet
};

std::unique_ptr<::AR> MakeNavLogic(::Scene::ScriptedContext& context) { return std::make_unique<NavLogicAR>(context); }
std::unique_ptr<::AR> MakeSummary(::Scene::ScriptedContext& context) {
  return std::make_unique<SummaryAR>(context, context.GetHost());
}
std::unique_ptr<::AR> MakeOverlay(::Scene::ScriptedContext& context) {
  return std::make_unique<OverlayAR>(context, context.GetHost().surfaces);
}
std::unique_ptr<::AR> MakeAnimOverlay(::Scene::ScriptedContext& context) {
  // The source of surfaces is handed on, not a surface, so the object asks for one when it makes
  // its picture.
  return std::make_unique<AnimOvlAR>(context, context.GetHost().surfaces);
}
// The effects group's volume, which movie sound is scaled by.
std::function<double()> EffectsVolume(const ::Scene::ContextHost& host) {
  // The function is copied out of the host, so the result does not depend on the reference after
  // this call. The player is looked up at each call, and without one the factor 1.0 leaves the
  // volume as it is.
  return [sound = host.sound]() -> double {
    SoundPlayer* player = sound ? sound() : nullptr;
    return player ? player->GroupVolume(SoundPlayer::kEffectsGroup) : 1.0;
  };
}
std::unique_ptr<::AR> MakeMovie(::Scene::ScriptedContext& context) {
  // The processor is fetched once, here; a host that supplies none gives the movie a null one.
  const auto& movies = context.GetHost().movieProcessor;
  return std::make_unique<MovieAR>(context, movies ? movies() : nullptr, EffectsVolume(context.GetHost()));
}
std::unique_ptr<::AR> MakeXsheet(::Scene::ScriptedContext& context) {
  const auto& movies = context.GetHost().movieProcessor;
  return std::make_unique<XsheetAR>(context, movies ? movies() : nullptr, EffectsVolume(context.GetHost()));
}
std::unique_ptr<::AR> MakeTransformer(::Scene::ScriptedContext& context) {
  return std::make_unique<TransformerAR>(context);
}
std::unique_ptr<::AR> MakeOverride(::Scene::ScriptedContext& context) { return std::make_unique<OverrideAR>(context); }
std::unique_ptr<::AR> MakeTimer(::Scene::ScriptedContext& context) { return std::make_unique<TimerAR>(context); }
std::unique_ptr<::AR> MakeSound(::Scene::ScriptedContext& context) {
  const ::Scene::ContextHost& host = context.GetHost();
  return std::make_unique<SoundAR>(context, host.sound, host.captions);
}

std::unique_ptr<::AR> MakeParticle(::Scene::ScriptedContext& context) {
  const ::Scene::ContextHost& host = context.GetHost();
  // The viewport is read once, at creation. A host without one gives the rectangle (0, 0, 0, 0).
  return std::make_unique<ParticleAR>(context, host.surfaces, host.viewportRect ? host.viewportRect() : platform::IntRect{});
}
std::unique_ptr<::AR> MakePhysics(::Scene::ScriptedContext& context) { return std::make_unique<PhysicsAR>(context); }
std::unique_ptr<::AR> MakeText(::Scene::ScriptedContext& context) {
  const ::Scene::ContextHost& host = context.GetHost();
  return std::make_unique<TextAR>(context, host.textRenderer ? host.textRenderer() : nullptr, host.autotext);
}

// Being a string_view, it makes the test in Create compare text and not the addresses of two
// literals.
constexpr std::string_view kSummaryCreator = "Summary";

// One table for the whole process, built at first use. The array size must match the number of
// entries: a spare slot would have a null creator, which neither lua_setfield nor the name
// comparison in ReplaceMaker can take.
std::array<Kind, 13>& Kinds() {
  static std::array<Kind, 13> kinds{{
      {"NavLogic", &MakeNavLogic},
      {"Summary", &MakeSummary},
      {"Overlay", &MakeOverlay},
      {"Movie", &MakeMovie},
      {"Sound", &MakeSound},
      {"Xsheet", &MakeXsheet},
      {"Text", &MakeText},
      {"Override", &MakeOverride},
      {"Particle", &MakeParticle},
      {"Physics", &MakePhysics},
      {"AnimOverlay", &MakeAnimOverlay},
      {"Transformer", &MakeTransformer},
      {"Timer", &MakeTimer},
  }};
  return kinds;
}

}  // namespace

// The slot is kept by reference and written again in the destructor, so the caller's pointer must
// outlive this object.
AR::AR(::Scene::ScriptedContext& context, SummaryAR*& summarySlot, const std::string& stateKey)
    : InstanceAPI("AR", stateKey.c_str(), true), context_(context), summarySlot_(summarySlot) {}

AR::~AR() {
  // Cleared before the deletions, so that nothing reading the slot meanwhile finds a deleted
  // summary.
  summarySlot_ = nullptr;
  for (::AR* object : listA_) delete object;
  for (::AR* object : listB_) delete object;
}

// Gives back the maker that was there, so a caller can restore it later. Null means either an
// unknown name or a kind that had no maker; setting null makes Create refuse that kind.
AR::Maker AR::ReplaceMaker(const std::string& creator, Maker maker) {
  for (Kind& kind : Kinds())
    if (creator == kind.creator) return std::exchange(kind.maker, maker);
  return nullptr;
}

void AR::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"GetActualField", &GetActualField}});
  // One creator per kind; the closure carries the kind's index.
  for (size_t i = 0; i < Kinds().size(); ++i) {
    // The index, and not the maker, goes into the closure, so a later ReplaceMaker also takes
    // effect in metatables that already exist.
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    lua_pushcclosure(L, &Create, 1);
    lua_setfield(L, -2, Kinds()[i].creator);
  }
}

int AR::Create(lua_State* L) {
  const Kind& kind = Kinds()[static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(1)))];
  AR* self = CheckApiObject<AR>(L, 1, kMetatable);
  if (!lua_istable(L, 2))
    luaL_argerror(L, 2, Format("Expected a table as the parameter for %s:%s", "AR", kind.creator).c_str());
  // With self and any extra arguments gone, the script's table is the only value on the stack when
  // Load runs.
  lua_remove(L, 1);
  lua_settop(L, 1);
  if (!kind.maker)
    RaiseError(L, Format("AR:%s is not available: this kind of scene object is not built yet", kind.creator));

  std::unique_ptr<::AR> object = kind.maker(self->context_);
  // A scene making many objects keeps the sound streams fed meanwhile.
  if (self->context_.GetHost().pollSound) self->context_.GetHost().pollSound();
  try {
    CatchExcept(L, [&] { object->Load(L, kind.creator); });
  } catch (...) {
    // The half-made object goes (its destructor unlinks it); so do the
    // entries its loading copied.
    PushObjectTable(L, object.get());
    // Loading can fail before the object has a table, and then there is nothing to release. The
    // table is found by the object's address, so this happens before the rethrow destroys the
    // object.
    const bool hasTable = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (hasTable) ReleaseObjectTable(L, object.get());
    throw;
  }
  ::AR* made = object.release();
  made->PushUserdata(L);
  self->listB_.push_back(made);

  // List B already holds the new object, so a size of one with list A empty means it is the first.
  // A Timer made first fails (first, not summary), and so does a second Summary (summary, not
  // first). Lua evaluates arguments before the call, so an object made inside the Summary's own
  // table counts as made before it.
  const bool first = self->listA_.empty() && self->listB_.size() == 1;
  const bool summary = kind.creator == kSummaryCreator;
  if (summary != first) RaiseError(L, "Summary AR must be the first AR in the scene");
  // The cast is unchecked: whatever maker is set for "Summary" must return a SummaryAR.
  if (summary) self->summarySlot_ = static_cast<SummaryAR*>(made);
  return 1;
}

int AR::GetActualField(lua_State* L) {
  CheckApiObject<AR>(L, 1, kMetatable);
  ::AR* object = ::AR::CheckHandle(L, 2);
  luaL_checktype(L, 3, LUA_TSTRING);
  // Leaves the key on top of the stack for GetObjectValue.
  lua_settop(L, 3);
  GetObjectValue(L, object);
  return 1;
}

// Looks at list A only; an object still in list B has to be moved by StepListB first.
void AR::DeleteCollected(lua_State* L) {
  for (auto it = listA_.begin(); it != listA_.end();) {
    ::AR* object = *it;
    if (!object->IsCollected()) {
      ++it;
      continue;
    }
    it = listA_.erase(it);
    if (object == summarySlot_) summarySlot_ = nullptr;
    // A handle made after the collection may have written fields since.
    ReleaseObjectTable(L, object);
    object->Retire();
    // The last use of the pointer: the object is out of the list and the slot by now, and may be
    // gone after this call.
    UI::EventHandler::DeleteWhenSafe(object);
  }
}

void AR::UpdateListA() {
  // By index: an update may make objects, which join list B.
  for (size_t i = 0; i < listA_.size(); ++i) listA_[i]->Update();
}

// Erasing at i brings the next object to i, so i advances only past objects that are not loaded.
// With B = a, b, c and only b not loaded, a and c move to list A in that order and b stays. The
// size is read afresh each round, so loaded objects made during an update get their first update
// in the same pass.
void AR::StepListB() {
  size_t i = 0;
  while (i < listB_.size()) {
    ::AR* object = listB_[i];
    if (!object->IsLoaded()) {
      ++i;
      continue;
    }
    object->Update();  // may append to list B; nothing leaves it meanwhile
    listA_.push_back(object);
    listB_.erase(listB_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void AR::DieAll() {
  for (size_t i = 0; i < listA_.size(); ++i)
    if (!listA_[i]->IsCollected()) listA_[i]->Die();
}

void AR::SaveAll(const std::string& saveName) {
  for (size_t i = 0; i < listA_.size(); ++i) listA_[i]->OnSave(saveName);
}

// Covers list B too, since objects load from the script's table before they reach list A.
void AR::ForgetScriptState() {
  for (::AR* object : listA_) object->ForgetScriptState();
  for (::AR* object : listB_) object->ForgetScriptState();
}

}  // namespace Lua
