/*
 * Offers the save/load manager to Lua scripts through two API objects, Save and Load. Each script
 * function runs its body inside CatchExcept, checks that argument 1 is its own API object, and
 * then calls the manager or one of its two stores. Script values become chunks through
 * StoreScriptValue and come back through PushScriptValue; Data works on the game store and Attic
 * on the attic store. Functions that take a save name pass it through NameArgument, except
 * CheckSaveName, which asks about the name as given.
 */
#include "save/save_script.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/output_buffer.h"
#include "platform/os/clock.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_rect.h"
#include "save/load_save.h"
#include "save/rect_save.h"
#include "save/script_data.h"

namespace Lua {

namespace {

// The optional key flag: true when absent; present, it must be a boolean.
bool KeyFlag(lua_State* L, int index) { return lua_isnoneornil(L, index) || CheckBool(L, index); }

// Stores the value at argument 3 (none or nil removes the chunk) under the key at argument 2.
void StoreScriptValue(lua_State* L, SavableChunkStore& store) {
  const std::string key = CheckString(L, 2);
  // Drops extra arguments and fills a missing third one with nil, so the nil test below covers
  // both cases and the value surely lies at index 3.
  lua_settop(L, 3);
  if (lua_isnil(L, 3)) {
    store.RemoveChunk(key);
    return;
  }
  // Built whole before it is stored: a value that cannot be saved leaves the store as it was.
  auto buffer = std::make_unique<OutputBuffer>(key);
  WriteScriptData(L, 3, *buffer, "Save");
  store.SetChunk(std::move(buffer), key);
}

// Pushes the script value stored under the key at argument 2, or nil.
void PushScriptValue(lua_State* L, SavableChunkStore& store) {
  const std::string key = CheckString(L, 2);
  const OutputBuffer* chunk = store.GetChunk(key);
  if (!chunk) {
    lua_pushnil(L);
    return;
  }
  // Damaged data is the calling script's error, never the end of the game.
  MemIterator in(*chunk, key);
  // Must be set before the first read: short data then throws ShortData, which can be caught here,
  // instead of taking the cursor's fatal path.
  in.SetChecking(true);
  try {
    ReadScriptData(L, in, "Load");
  } catch (const MemIterator::ShortData& e) {
    throw std::runtime_error("Load:Data: the data under \"" + key + "\" is damaged: " + e.what());
  }
}

}  // namespace

// --- Save -----------------------------------------------------------------------

Save::Save(CLoadSave& manager, TextLookup lookup) : GlobalAPI("Save"), manager_(manager), lookup_(std::move(lookup)) {
  // Lets script values that contain a Rect be written. Load's constructor registers the matching
  // reader under the same metatable name, and the two must stay in step.
  RegisterUserdataSaver(Rect::kMetatable, &Rect::Save);
}

void Save::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  // The strings are the names scripts call, so changing one breaks the scripts that use it.
  SetFunctionFields(L, {{"__index", &StrictIndex},
                        {"Game", &Game},
                        {"Data", &Data},
                        {"Attic", &Attic},
                        {"SetAutosaveName", &SetAutosaveName},
                        {"CheckSaveName", &CheckSaveName},
                        {"DeleteGame", &DeleteGame},
                        {"RenameGame", &RenameGame},
                        {"CheckSaveExists", &CheckSaveExists},
                        {"CanSave", &CanSave},
                        {"Screenshot", &Screenshot},
                        {"GetScreenshotNames", &GetScreenshotNames}});
}

// Turns a script argument into a save name the manager accepts, or raises a script error. With the
// flag absent or true the argument is a text key and the name comes from lookup_; with false the
// argument is itself the name. The verb only serves the error messages.
std::string Save::NameArgument(lua_State* L, int nameIndex, int flagIndex, const char* verb) const {
  std::string name = CheckString(L, nameIndex);
  if (KeyFlag(L, flagIndex)) {
    // Without a lookup function each key counts as missing, so only calls that pass false as the
    // flag can succeed.
    std::optional<std::string> text = lookup_ ? lookup_(name) : std::nullopt;
    // The code below relies on RaiseError not returning, since it dereferences text right after.
    if (!text) RaiseError(L, Format("%s game autotext reference '%s' does not exist", verb, name.c_str()));
    name = std::move(*text);
  }
  // Comes after the lookup, because a text found under a valid key can still be unusable as a file
  // name.
  if (!manager_.IsValidSaveName(name))
    RaiseError(L, Format("%s game file name '%s' is an invalid name", verb, name.c_str()));
  return name;
}

int Save::Game(lua_State* L) {
  CatchExcept(L, [&] {
    Save* self = CheckApiObject<Save>(L, 1, kMetatable);
    // A missing text or an invalid name raises a script error here; false is left for a save that
    // was tried and failed.
    const std::string name = self->NameArgument(L, 2, 3, "Save");
    // A save that fails (a full disk, a folder that cannot be written) must
    // not end the game it was to keep: the script hears false.
    const bool saved = self->manager_.SaveGame(name, true);
    if (!saved)
      ReportWarning("Save:Game",
                    Format("Could not save game named '%s': %s", name.c_str(), self->manager_.LastError().c_str()));
    PushBool(L, saved);
  });
  // The count of results Lua takes from the stack; it must match the single push inside the
  // lambda.
  return 1;
}

int Save::Data(lua_State* L) {
  CatchExcept(L, [&] { StoreScriptValue(L, CheckApiObject<Save>(L, 1, kMetatable)->manager_.GameStore()); });
  return 0;
}

int Save::Attic(lua_State* L) {
  // The same key may be used in both stores without conflict, since each keeps its own chunks.
  CatchExcept(L, [&] { StoreScriptValue(L, CheckApiObject<Save>(L, 1, kMetatable)->manager_.AtticStore()); });
  return 0;
}

int Save::SetAutosaveName(lua_State* L) {
  CatchExcept(L, [&] {
    Save* self = CheckApiObject<Save>(L, 1, kMetatable);
    self->manager_.SetAutoSaveName(self->NameArgument(L, 2, 3, "Autosave"));
  });
  return 0;
}

int Save::CheckSaveName(lua_State* L) {
  CatchExcept(L, [&] {
    Save* self = CheckApiObject<Save>(L, 1, kMetatable);
    // Takes the argument literally and raises no error for an unusable name, so a script can test
    // what a player typed before it calls a function that would.
    PushBool(L, self->manager_.IsValidSaveName(Lua::CheckString(L, 2)));
  });
  return 1;
}

int Save::DeleteGame(lua_State* L) {
  CatchExcept(L, [&] {
    Save* self = CheckApiObject<Save>(L, 1, kMetatable);
    PushBool(L, self->manager_.DeleteSave(self->NameArgument(L, 2, 3, "Delete")));
  });
  return 1;
}

int Save::RenameGame(lua_State* L) {
  CatchExcept(L, [&] {
    Save* self = CheckApiObject<Save>(L, 1, kMetatable);
    // Both names share the flag at argument 4: either both are text keys or both are literal
    // names.
    const std::string oldName = self->NameArgument(L, 2, 4, "Rename");
    const std::string newName = self->NameArgument(L, 3, 4, "Rename");
    PushBool(L, self->manager_.RenameSave(oldName, newName));
  });
  return 1;
}

int Save::CheckSaveExists(lua_State* L) {
  CatchExcept(L, [&] {
    Save* self = CheckApiObject<Save>(L, 1, kMetatable);
    PushBool(L, self->manager_.SaveExists(self->NameArgument(L, 2, 3, "CheckSaveExists")));
  });
  return 1;
}

int Save::CanSave(lua_State* L) {
  CatchExcept(L, [&] { PushBool(L, CheckApiObject<Save>(L, 1, kMetatable)->manager_.SavingAllowed()); });
  return 1;
}

int Save::Screenshot(lua_State* L) {
  CatchExcept(L, [&] {
    Save* self = CheckApiObject<Save>(L, 1, kMetatable);
    const platform::IntRect rect = Rect::Check(L, 2);
    // A clock reading of 12345 gives the name "12345" followed by the picture suffix. The script
    // needs this name to find the picture again, so it is returned on success.
    const std::string name =
        Format("%lu%s", static_cast<unsigned long>(platform::MonotonicMilliseconds()), CLoadSave::kPictureSuffix);
    // The manager keeps only the part inside the viewport and refuses an empty or inverted rectangle.
    if (self->manager_.SavePicture(name, rect.left, rect.top, rect.right, rect.bottom)) {
      PushString(L, name);
    } else {
      // A refused picture is no script error: the rectangle goes to the debug log and the script
      // gets an empty string to test for.
      WriteDebugLog("Save:Screenshot stored no picture of " + FormatRect(rect));
      PushString(L, "");
    }
  });
  return 1;
}

int Save::GetScreenshotNames(lua_State* L) {
  CatchExcept(L, [&] {
    const std::vector<std::string> names = CheckApiObject<Save>(L, 1, kMetatable)->manager_.GetSavedPictureNames();
    // Reserves room for all names at once; the cap keeps the cast to int in range.
    lua_createtable(L, static_cast<int>(std::min<size_t>(names.size(), INT32_MAX)), 0);
    // Lua arrays start at 1, so names[0] goes to index 1.
    for (size_t i = 0; i < names.size(); ++i) SetIndexString(L, static_cast<int>(i + 1), names[i]);
  });
  return 1;
}

// --- Load -----------------------------------------------------------------------

Load::Load(CLoadSave& manager) : GlobalAPI("Load"), manager_(manager) {
  RegisterUserdataLoader(Rect::kMetatable, &Rect::Load);
}

void Load::PushMetatable(lua_State* L) {
  // A false result leaves the field setup out.
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"Data", &Data}, {"Attic", &Attic}});
}

int Load::Data(lua_State* L) {
  // The script gets nil when the key has no chunk, and an error when the chunk is cut short.
  CatchExcept(L, [&] { PushScriptValue(L, CheckApiObject<Load>(L, 1, kMetatable)->manager_.GameStore()); });
  return 1;
}

int Load::Attic(lua_State* L) {
  CatchExcept(L, [&] { PushScriptValue(L, CheckApiObject<Load>(L, 1, kMetatable)->manager_.AtticStore()); });
  return 1;
}

}  // namespace Lua
