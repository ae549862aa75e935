#pragma once
// The script types of a physics scene object's bodies, shapes and joints:
//
//   local ball = physics:CreateBody{ position = Vector:New(2, 8) }
//   local skin = ball:CreateShape{ radius = 0.5, density = 1, friction = 0.4 }
//   skin.body == ball, ball.position, ball.velocity = Vector:New(0, 3)
//   ball:ApplyForce(Vector:New(10, 0), ball.position)
//   local drag = physics:CreateJoint{ target = ball.position, bodies = { nil, ball }, maxForce = 500 }
//   drag:SetTarget(Vector:New(4, 6))
//
// Every body, shape and joint made for a script has a cell that points to it
// and that its Box2D user data points to. A handle holds the cell's address
// and serial number; handles free nothing. When the object goes, its cell is
// freed and leaves the live registry, so its handles know: using one is a
// script error ("SetTarget" has its own message, "DestroyJoint" does
// nothing).

#include <box2d/box2d.h>
#include <lua.hpp>

#include <cstdint>
#include <string>

#include "scene/physics/physics_world.h"

struct PhysicsCell {
  enum class Kind { Body, Shape, Joint };

  // A cell for `object`, entered in the live registry.
  static PhysicsCell* Make(Kind kind, void* object, Physics::World& world);
  // Leaves the registry and is deleted; null does nothing.
  static void Free(PhysicsCell* cell);
  // The cell that Box2D user data holds.
  static PhysicsCell* FromUserData(uintptr_t pointer) { return reinterpret_cast<PhysicsCell*>(pointer); }
  uintptr_t AsUserData() { return reinterpret_cast<uintptr_t>(this); }

  b2Body* Body() const { return static_cast<b2Body*>(object); }
  b2Fixture* Shape() const { return static_cast<b2Fixture*>(object); }
  b2MouseJoint* Joint() const { return static_cast<b2MouseJoint*>(object); }

  Kind kind = Kind::Body;
  void* object = nullptr;
  Physics::World* world = nullptr;
  uint64_t serial = 0;
};

namespace Lua {

struct PhysicsBody {
  static constexpr const char* kMetatable = "QV.PhysicsBody";
  // A new handle of the cell; one result.
  static int Push(lua_State* L, PhysicsCell* cell);
  // The live cell of the body handle at `index`: anything else is the
  // argument error, a destroyed body a script error.
  static PhysicsCell* Check(lua_State* L, int index);
};

struct PhysicsShape {
  static constexpr const char* kMetatable = "QV.PhysicsShape";
  static int Push(lua_State* L, PhysicsCell* cell);
  static PhysicsCell* Check(lua_State* L, int index);
};

struct PhysicsJoint {
  static constexpr const char* kMetatable = "QV.PhysicsJoint";
  static int Push(lua_State* L, PhysicsCell* cell);
  // The cell of the joint handle at `index` (the argument error for anything
  // else), or null once the joint is gone.
  static PhysicsCell* CheckHandle(lua_State* L, int index);
};

// The definitions from the table at `index` (script errors for bad values).
Physics::BodyDef ReadBodyDef(lua_State* L, int index);
// `computeMass` is set from the table's "computeMass".
Physics::ShapeDef ReadShapeDef(lua_State* L, int index, bool& computeMass);

// Runs `body`; a Physics::Error becomes the script error "<where>: <text>".
template <class Body>
void PhysicsCall(lua_State* L, const char* where, const Body& body);

// A 2-component Vector; one result.
int PushVec2(lua_State* L, const b2Vec2& v);
// The x and y of the Vector at `index` (the Vector check's error otherwise).
b2Vec2 CheckVec2(lua_State* L, int index);

}  // namespace Lua

#include "qvui/lua/lua_errors.h"

template <class Body>
void Lua::PhysicsCall(lua_State* L, const char* where, const Body& body) {
  std::string message;
  try {
    body();
    return;
  } catch (const Physics::Error& e) {
    message = std::string(where) + ": " + e.what();
  }
  RaiseError(L, message);
}
