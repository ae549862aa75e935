/*
 * Gives Lua scripts access to physics bodies, shapes and mouse joints through small userdata
 * handles. A handle stores a cell's address and serial, and the live registry is asked about that
 * pair before the cell is used, so a script can keep a handle longer than its object. Metatable
 * functions turn the handle into a cell, read state straight from the Box2D object, and send
 * changes to the Physics::World inside PhysicsCall, which turns its errors into script errors. A
 * cell must be in the registry before a handle is pushed, and is freed only once its object is
 * gone or was never made. The readers at the end turn script tables into body and shape
 * definitions.
 */
#include "scene/physics/physics_script.h"

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/lua/live_registry.h"
#include "scene/values/vector.h"

// The object may still be null here: CreateShape makes the cell first and fills the pointer in
// once the fixture exists. The cell belongs to native code and lives until Free, however many
// handles refer to it.
PhysicsCell* PhysicsCell::Make(Kind kind, void* object, Physics::World& world) {
  auto* cell = new PhysicsCell;
  cell->kind = kind;
  cell->object = object;
  cell->world = &world;
  cell->serial = LiveRegistry::Enter(cell);
  return cell;
}

void PhysicsCell::Free(PhysicsCell* cell) {
  if (!cell) return;
  // Leaves the registry while the address is still valid, so the registry never lists a deleted
  // cell.
  LiveRegistry::Remove(cell);
  delete cell;
}

namespace Lua {

namespace {

// What a handle userdata holds.
struct Handle {
  // May dangle after the cell is freed, so it must not be followed until LiveCell has accepted it.
  PhysicsCell* cell;
  // A copy of the cell's serial, kept here so that the liveness test need not read memory that may
  // be gone.
  uint64_t serial;
};

// Passes only the handle's own two values to the registry and does not dereference the cell, which
// makes it usable on a handle whose object was destroyed.
PhysicsCell* LiveCell(const Handle* handle) {
  return LiveRegistry::IsLive(handle->cell, handle->serial) ? handle->cell : nullptr;
}

// Each call makes a fresh userdata, so one cell can have many handles. The metatable is filled
// only when NewMetatable reports true; setting it pops it and leaves the handle on top as the
// single result.
int PushHandle(lua_State* L, PhysicsCell* cell, const char* metatable, void (*fill)(lua_State*)) {
  auto* handle = static_cast<Handle*>(lua_newuserdata(L, sizeof(Handle)));
  handle->cell = cell;
  handle->serial = cell->serial;
  if (NewMetatable(L, metatable)) fill(L);
  lua_setmetatable(L, -2);
  return 1;
}

// Two separate failures: CheckUdata rejects a value of the wrong type, then a null from LiveCell
// means the right type but a destroyed object. Callers can therefore use the result without a null
// test.
PhysicsCell* CheckLive(lua_State* L, int index, const char* metatable, const char* typeName) {
  auto* handle = static_cast<const Handle*>(CheckUdata(L, index, metatable));
  PhysicsCell* cell = LiveCell(handle);
  if (!cell) RaiseError(L, Format("The %s of this handle has been destroyed", typeName));
  return cell;
}

// Bodies and shapes: the same object.
int Equal(lua_State* L) {
  // Compares the stored serials and never touches the cells, so two handles of one destroyed
  // object still compare equal.
  const auto* a = static_cast<const Handle*>(lua_touserdata(L, 1));
  const auto* b = static_cast<const Handle*>(lua_touserdata(L, 2));
  return PushBool(L, a && b && a->serial == b->serial);
}

// The table readers push fields while they work, which would shift a relative index. With three
// values on the stack, -1 becomes 3 + -1 + 1 = 3; positive and pseudo-indices pass unchanged.
int AbsIndex(lua_State* L, int index) { return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index; }

// lua_tonumber gives 0 for a value it can't convert and accepts numeric strings, so no error is
// raised here.
float ToFloat(lua_State* L, int index) { return static_cast<float>(lua_tonumber(L, index)); }

// t[name] at `index` with lua_tonumber, or `fallback` when nil.
float NumberField(lua_State* L, int index, const char* name, float fallback) {
  lua_getfield(L, index, name);
  // The fallback covers nil only: a present value that isn't numeric reads as 0.
  const float value = lua_isnil(L, -1) ? fallback : ToFloat(L, -1);
  lua_pop(L, 1);
  return value;
}

// t[name] at `index` as a truth value, or `fallback` when nil.
bool TruthField(lua_State* L, int index, const char* name, bool fallback) {
  lua_getfield(L, index, name);
  // Follows Lua's truth rules, so 0 and an empty string count as true, and an explicit false
  // overrides a true fallback.
  const bool value = lua_isnil(L, -1) ? fallback : lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return value;
}

// t[name] at `index` as a Vector, or `fallback` when nil.
b2Vec2 VectorField(lua_State* L, int index, const char* name, b2Vec2 fallback) {
  lua_getfield(L, index, name);
  if (!lua_isnil(L, -1)) fallback = CheckVec2(L, lua_gettop(L));
  lua_pop(L, 1);
  return fallback;
}

// t[name] at `index`, which must be a table when present: pushed (true), or
// nothing pushed (false) when nil.
bool TableField(lua_State* L, int index, const char* name, const char* where) {
  lua_getfield(L, index, name);
  // The table stays on the stack in this case, and the caller has to pop it after reading its
  // fields.
  if (lua_istable(L, -1)) return true;
  if (!lua_isnil(L, -1)) RaiseError(L, Format("%s: '%s' must be a table", where, name));
  lua_pop(L, 1);
  return false;
}

// ---- PhysicsBody --------------------------------------------------------------

int BodyIndex(lua_State* L) {
  // The body is checked before the key is looked at, so even fetching a method such as ApplyForce
  // from a destroyed body is an error. Keys that aren't state fall through to the metatable, where
  // the methods are.
  PhysicsCell* cell = PhysicsBody::Check(L, 1);
  const std::string key = CheckString(L, 2);
  const b2Body* body = cell->Body();
  if (key == "velocity") return PushVec2(L, body->GetLinearVelocity());
  if (key == "angularVelocity") return PushNumber(L, body->GetAngularVelocity());
  if (key == "position") return PushVec2(L, body->GetPosition());
  if (key == "angle") return PushNumber(L, body->GetAngle());
  return IndexMetatable(L, true);
}

int BodyNewIndex(lua_State* L) {
  PhysicsCell* cell = PhysicsBody::Check(L, 1);
  const std::string key = CheckString(L, 2);
  b2Body* body = cell->Body();
  // The value is checked inside the callback but before the world is called, so a bad value
  // changes nothing.
  PhysicsCall(L, "PhysicsBody", [&] {
    if (key == "velocity") {
      cell->world->SetLinearVelocity(body, CheckVec2(L, 3));
    } else if (key == "angularVelocity") {
      cell->world->SetAngularVelocity(body, static_cast<float>(luaL_checknumber(L, 3)));
    } else if (key == "position") {
      // SetTransform takes position and angle together, so assigning one passes the body's current
      // value for the other.
      cell->world->SetTransform(body, CheckVec2(L, 3), body->GetAngle());
    } else if (key == "angle") {
      cell->world->SetTransform(body, body->GetPosition(), static_cast<float>(luaL_checknumber(L, 3)));
    } else {
      RaiseError(L, Format("PhysicsBody does not have assignable field: %s.", key.c_str()));
    }
  });
  return 0;
}

int CreateShape(lua_State* L) {
  PhysicsCell* body = PhysicsBody::Check(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  bool computeMass = true;
  // Read before the cell is made, so an error in the table leaves no cell to clean up.
  Physics::ShapeDef def = ReadShapeDef(L, 2, computeMass);
  // The cell has to exist before the fixture because its address goes into the definition's user
  // data. Its object stays null until the world returns the fixture.
  PhysicsCell* cell = PhysicsCell::Make(PhysicsCell::Kind::Shape, nullptr, *body->world);
  def.userData = cell->AsUserData();
  try {
    PhysicsCall(L, "PhysicsBody:CreateShape{}",
                [&] { cell->object = body->world->CreateShape(body->Body(), def, computeMass); });
  } catch (...) {
    // Also reached by the script error that PhysicsCall raises from a Physics::Error. Without this
    // the registry would keep a cell that has no fixture.
    PhysicsCell::Free(cell);
    throw;
  }
  return PhysicsShape::Push(L, cell);
}

int DestroyShape(lua_State* L) {
  PhysicsCell* body = PhysicsBody::Check(L, 1);
  PhysicsCell* shape = PhysicsShape::Check(L, 2);
  // Only a literal false turns this off; a missing argument, nil or 0 all leave it true.
  const bool computeMass = !(lua_isboolean(L, 3) && !lua_toboolean(L, 3));
  PhysicsCall(L, "PhysicsBody:DestroyShape()",
              [&] { body->world->DestroyShape(body->Body(), shape->Shape(), computeMass); });
  // Comes after the world call: if that raises an error, the cell and its handles stay usable.
  // From here on, every handle of this shape fails its check.
  PhysicsCell::Free(shape);
  return 0;
}

int ApplyForce(lua_State* L) {
  PhysicsCell* body = PhysicsBody::Check(L, 1);
  // Both vectors are read before the world is called, so a bad argument applies no force.
  const b2Vec2 force = CheckVec2(L, 2);
  const b2Vec2 point = CheckVec2(L, 3);
  PhysicsCall(L, "PhysicsBody:ApplyForce()", [&] { body->world->ApplyForce(body->Body(), force, point); });
  return 0;
}

// The methods sit in the same table as the metamethods, which is where BodyIndex finds them. There
// is no __gc, as collecting a handle must not free the cell.
void FillBodyMetatable(lua_State* L) {
  SetFunctionFields(L, {{"__index", &BodyIndex},
                        {"__newindex", &BodyNewIndex},
                        {"__eq", &Equal},
                        {"CreateShape", &CreateShape},
                        {"DestroyShape", &DestroyShape},
                        {"ApplyForce", &ApplyForce}});
}

// ---- PhysicsShape -------------------------------------------------------------

int ShapeIndex(lua_State* L) {
  PhysicsCell* cell = PhysicsShape::Check(L, 1);
  const std::string key = CheckString(L, 2);
  b2Fixture* fixture = cell->Shape();
  const b2Shape* shape = fixture->GetShape();
  // Only circles are told apart; any other shape is read as a polygon below, boxes included.
  const bool circle = shape->GetType() == b2Shape::e_circle;
  if (key == "position") {
    // The shape's centre in the world: through the body's rotation too.
    const b2Vec2 local = circle ? static_cast<const b2CircleShape*>(shape)->m_p
                                : static_cast<const b2PolygonShape*>(shape)->m_centroid;
    // For example, a local centre of (1, 0) on a body at (2, 8) turned by 90 degrees gives (2, 9).
    return PushVec2(L, fixture->GetBody()->GetWorldPoint(local));
  }
  if (key == "radius") {
    if (!circle) RaiseError(L, "Shape is not of the circle type and has no radius");
    return PushNumber(L, shape->m_radius);
  }
  if (key == "vertices") {
    if (circle) RaiseError(L, "Shape is not of the polygon type and has no vertices");
    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
    // Box2D counts vertices from 0 and Lua from 1, hence i + 1 below. The points are in the body's
    // local coordinates, unlike "position".
    lua_createtable(L, polygon->m_count, 0);
    for (int32_t i = 0; i < polygon->m_count; ++i) {
      PushVec2(L, polygon->m_vertices[i]);
      lua_rawseti(L, -2, i + 1);
    }
    return 1;
  }
  // The body's user data holds its cell, from which a new handle is made. It equals the script's
  // earlier handles through __eq, as the serial is the same.
  if (key == "body")
    return PhysicsBody::Push(L, PhysicsCell::FromUserData(fixture->GetBody()->GetUserData().pointer));
  return IndexMetatable(L, true);
}

int ShapeNewIndex(lua_State* L) {
  PhysicsCell* cell = PhysicsShape::Check(L, 1);
  const std::string key = CheckString(L, 2);
  if (key != "filter") RaiseError(L, "PhysicsShape does not have assignable fields");
  luaL_checktype(L, 3, LUA_TTABLE);
  // Drops extra arguments so that the three fields fetched below land exactly at indexes 4, 5 and
  // 6.
  lua_settop(L, 3);
  // Starts from the current filter, so keys absent from the table keep their present values.
  b2Filter filter = cell->Shape()->GetFilterData();
  lua_getfield(L, 3, "category");
  // Only the low 16 bits are kept: 65537 is stored as 1.
  if (!lua_isnil(L, 4)) filter.categoryBits = static_cast<uint16_t>(CheckInteger(L, 4));
  lua_getfield(L, 3, "mask");
  if (!lua_isnil(L, 5)) filter.maskBits = static_cast<uint16_t>(CheckInteger(L, 5));
  lua_getfield(L, 3, "group");
  if (!lua_isnil(L, 6)) filter.groupIndex = static_cast<int16_t>(CheckInteger(L, 6));
  PhysicsCall(L, "PhysicsShape", [&] { cell->world->SetFilter(cell->Shape(), filter); });
  return 0;
}

void FillShapeMetatable(lua_State* L) {
  SetFunctionFields(L, {{"__index", &ShapeIndex}, {"__newindex", &ShapeNewIndex}, {"__eq", &Equal}});
}

// ---- PhysicsJoint -------------------------------------------------------------

int JointIndex(lua_State* L) {
  // The result is ignored on purpose of type checking only: methods can still be looked up once
  // the joint is gone, which lets SetTarget report that case itself.
  PhysicsJoint::CheckHandle(L, 1);
  CheckString(L, 2);
  return IndexMetatable(L, true);
}

int JointNewIndex(lua_State* L) {
  PhysicsJoint::CheckHandle(L, 1);
  RaiseError(L, "PhysicsJoint does not have assignable fields");
}

int SetTarget(lua_State* L) {
  PhysicsCell* cell = PhysicsJoint::CheckHandle(L, 1);
  // CheckHandle returns null for a joint that is gone, so this test must come before the cell is
  // used below.
  if (!cell)
    RaiseError(L, Format("PhysicsJoint:%s() - Attempt to call a MouseJoint function on an invalid joint type.",
                         "SetTarget"));
  const b2Vec2 target = CheckVec2(L, 2);
  PhysicsCall(L, "PhysicsJoint:SetTarget()", [&] { cell->world->SetTarget(cell->Joint(), target); });
  return 0;
}

// Has no __eq, so two joint handles are equal in Lua only if they are the same userdata.
void FillJointMetatable(lua_State* L) {
  SetFunctionFields(L, {{"__index", &JointIndex}, {"__newindex", &JointNewIndex}, {"SetTarget", &SetTarget}});
}

}  // namespace

int PhysicsBody::Push(lua_State* L, PhysicsCell* cell) { return PushHandle(L, cell, kMetatable, &FillBodyMetatable); }
PhysicsCell* PhysicsBody::Check(lua_State* L, int index) { return CheckLive(L, index, kMetatable, "PhysicsBody"); }

int PhysicsShape::Push(lua_State* L, PhysicsCell* cell) {
  return PushHandle(L, cell, kMetatable, &FillShapeMetatable);
}
PhysicsCell* PhysicsShape::Check(lua_State* L, int index) { return CheckLive(L, index, kMetatable, "PhysicsShape"); }

int PhysicsJoint::Push(lua_State* L, PhysicsCell* cell) {
  return PushHandle(L, cell, kMetatable, &FillJointMetatable);
}
PhysicsCell* PhysicsJoint::CheckHandle(lua_State* L, int index) {
  return LiveCell(static_cast<const Handle*>(CheckUdata(L, index, kMetatable)));
}

int PushVec2(lua_State* L, const b2Vec2& v) { return Vector::Push(L, Vector::Make2(v.x, v.y)); }

// Narrows the components to float, the type Box2D vectors use.
b2Vec2 CheckVec2(lua_State* L, int index) {
  const Vector v = Vector::Check(L, index);
  return b2Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

Physics::BodyDef ReadBodyDef(lua_State* L, int index) {
  constexpr const char* kWhere = "PhysicsAR:CreateBody{}";
  index = AbsIndex(L, index);
  // The definition's own initial values serve as fallbacks below, so a key missing from the table
  // keeps its default.
  Physics::BodyDef def;
  if (TableField(L, index, "massData", kWhere)) {
    const int mass = lua_gettop(L);
    // Once massData is given, a missing mass or inertia becomes 0, while a missing center keeps
    // the default.
    def.massData.mass = NumberField(L, mass, "mass", 0);
    def.massData.center = VectorField(L, mass, "center", def.massData.center);
    def.massData.inertia = NumberField(L, mass, "inertia", 0);
    lua_pop(L, 1);
  }
  def.position = VectorField(L, index, "position", def.position);
  def.angle = NumberField(L, index, "angle", def.angle);
  // Several script keys differ from the fields they set, here and for fixedAngle, inactiveSleep
  // and fastMoving. A key spelled like the field, such as linearDamping, is not read.
  def.linearDamping = NumberField(L, index, "linearDampening", def.linearDamping);
  def.angularDamping = NumberField(L, index, "angularDampening", def.angularDamping);
  def.asleep = TruthField(L, index, "asleep", def.asleep);
  def.fixedRotation = TruthField(L, index, "fixedAngle", def.fixedRotation);
  def.allowSleep = TruthField(L, index, "inactiveSleep", def.allowSleep);
  def.bullet = TruthField(L, index, "fastMoving", def.bullet);
  return def;
}

Physics::ShapeDef ReadShapeDef(lua_State* L, int index, bool& computeMass) {
  constexpr const char* kWhere = "PhysicsBody:CreateShape{}";
  index = AbsIndex(L, index);
  Physics::ShapeDef def;
  lua_getfield(L, index, "radius");
  // Presence alone decides, so a radius of 0 still means a circle. Radius wins over vertices, and
  // vertices over box, when a table has more than one.
  const bool circle = !lua_isnil(L, -1);
  def.radius = ToFloat(L, -1);
  lua_pop(L, 1);
  if (circle) {
    def.kind = Physics::ShapeDef::Kind::Circle;
    def.center = VectorField(L, index, "center", def.center);
  } else if (TableField(L, index, "vertices", kWhere)) {
    def.kind = Physics::ShapeDef::Kind::Polygon;
    const int vertices = lua_gettop(L);
    // Up to the first missing item and at most as many as Box2D takes: the
    // items after them are not read.
    for (int i = 1; i <= b2_maxPolygonVertices; ++i) {
      lua_rawgeti(L, vertices, i);
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      // Vertices are copied in script order, and the count isn't checked here: an empty table
      // gives an empty list.
      def.vertices.push_back(CheckVec2(L, lua_gettop(L)));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  } else if (TableField(L, index, "box", kWhere)) {
    def.kind = Physics::ShapeDef::Kind::Box;
    const int box = lua_gettop(L);
    double width = 0, height = 0, angle = 0;
    GetNumberField(L, "width", width, box);
    GetNumberField(L, "height", height, box);
    GetNumberField(L, "angle", angle, box);
    // Scripts give full sizes and the definition takes halves: a width of 3 becomes 1.5.
    def.halfWidth = static_cast<float>(width) / 2;
    def.halfHeight = static_cast<float>(height) / 2;
    def.angle = static_cast<float>(angle);
    def.center = VectorField(L, box, "center", def.center);
    lua_pop(L, 1);
  } else {
    RaiseError(L, Format("PhysicsBody:%s{} requires one of: %s, %s, OR %s", "CreateShape", "radius", "vertices", "box"));
  }

  if (TableField(L, index, "filter", kWhere)) {
    const int filter = lua_gettop(L);
    lua_getfield(L, filter, "category");
    if (!lua_isnil(L, -1)) def.filter.categoryBits = static_cast<uint16_t>(ToInteger(L, -1));
    lua_getfield(L, filter, "mask");
    if (!lua_isnil(L, -1)) def.filter.maskBits = static_cast<uint16_t>(ToInteger(L, -1));
    lua_getfield(L, filter, "group");
    if (!lua_isnil(L, -1)) def.filter.groupIndex = static_cast<int16_t>(ToInteger(L, -1));
    // Removes the filter table and the three values above it at once: with the table at 5 and the
    // values at 6 to 8, the top returns to 4.
    lua_settop(L, filter - 1);
  }
  def.friction = NumberField(L, index, "friction", def.friction);
  def.restitution = NumberField(L, index, "restitution", def.restitution);
  def.density = NumberField(L, index, "density", def.density);
  def.sensor = TruthField(L, index, "sensor", def.sensor);
  GetBoolField(L, "computeMass", computeMass, index);
  return def;
}

}  // namespace Lua
