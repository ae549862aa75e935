/*
 * Turns the tables a boot script passes to Create and CreateInv into cursor definitions kept by
 * name. Both methods read argument 2 into locals and store into the members only after the table
 * has passed, so a call that raises a Lua error leaves earlier definitions as they were. They
 * share one walk over the table and differ in how a key becomes a name and which extra field is
 * read.
 */
#include "state/cursor_init.h"

#include "base/names.h"
#include "qvui/values/lua_point.h"
#include "qvui/values/lua_rect.h"
#include "state/inventory_script.h"

namespace Lua {

namespace {

constexpr const char* kName = "CursorInit";

// A string field of argument 2 that Create must be given.
std::string RequiredName(lua_State* L, const char* field) {
  std::string value;
  if (!GetStringField(L, field, value, 2))
    luaL_error(L, "%s:Create fed with table that has no '%s' field", kName, field);
  return value;
}

// The picture defined by the table at `entry`.
CursorDefinition ReadDefinition(lua_State* L, int entry, const std::string& image) {
  CursorDefinition definition;
  definition.image = image;
  if (!GetRectField(L, "regSrc", definition.regSrc, entry) || !GetRectField(L, "hotSrc", definition.hotSrc, entry) ||
      !GetPointField(L, "regActivePt", definition.regActivePt, entry) ||
      !GetPointField(L, "hotActivePt", definition.hotActivePt, entry))
    luaL_error(L, "Expecting fields regSrc, hotSrc, regActivePt and hotActivePt");
  return definition;
}

// The definitions of argument 2's table entries, keyed by `keyOf` (which
// reads the key at -2); entries that are not tables are skipped.
template <typename KeyOf, typename Extra>
std::map<std::string, CursorDefinition> ReadDefinitions(lua_State* L,
                                                        const std::map<std::string, CursorDefinition>& defined,
                                                        const std::string& image, KeyOf keyOf, Extra extra) {
  std::map<std::string, CursorDefinition> made;
  for (TableIterator it(L, 2, false); !it.Done(); it.Next()) {
    // The settings, such as ovl and default, sit in the same table as the pictures. Skipping here,
    // before keyOf runs, keeps their keys from being checked as cursor names.
    if (!lua_istable(L, -1)) continue;
    std::string name = keyOf();
    // Looks at earlier calls and at this table, since keys that differ only in case fold to one
    // name: b and B both give B.
    if (defined.contains(name) || made.contains(name)) luaL_error(L, "Cursor %s specified twice", name.c_str());
    // An absolute index, which still means the entry when more values are pushed; -1 would not.
    const int entry = lua_gettop(L);
    CursorDefinition definition = ReadDefinition(L, entry, image);
    extra(definition, entry);
    made.emplace(std::move(name), std::move(definition));
  }
  return made;
}

}  // namespace

CursorInit::CursorInit(const std::string& stateKey)
    : BootObject(kName, stateKey,
                 {{"Create", Method<&CursorInit::Create>}, {"CreateInv", Method<&CursorInit::CreateInv>}}) {}

void CursorInit::Create(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  const std::string image = RequiredName(L, "ovl");
  std::string names[4];
  const char* const fields[4] = {"default", "rightNode", "leftNode", "uturnNode"};
  for (int i = 0; i < 4; ++i) names[i] = MakeUpperCopy(RequiredName(L, fields[i]));
  auto made = ReadDefinitions(
      L, scene_, image, [&] { return MakeUpperCopy(CheckString(L, -2)); },
      [&](CursorDefinition& definition, int entry) {
        GetBoolField(L, "overrideInv", definition.overrideInv, entry);
      });
  // The default may come from this table or an earlier call. The three node names are not looked
  // up here.
  if (!scene_.contains(names[0]) && !made.contains(names[0]))
    luaL_error(L, "%s:Create specified default as %s but there's no cursor by that name", kName, names[0].c_str());
  // Kept only once the whole table passed.
  default_ = names[0];
  rightNode_ = names[1];
  leftNode_ = names[2];
  uturnNode_ = names[3];
  // merge leaves a name that already exists in the source map; the duplicate check above has ruled
  // that out.
  scene_.merge(made);
}

void CursorInit::CreateInv(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  const std::string image = RequiredName(L, "ovl");
  auto made = ReadDefinitions(
      L, inventory_, image, [&] { return InventoryItem::Check(L, -2); }, [](CursorDefinition&, int) {});
  inventory_.merge(made);
}

}  // namespace Lua
