/*
 * Runs a Box2D world as a scene object that scripts create and drive from Lua. Frame time and
 * FastForward both end in RunSteps, where the step clock turns seconds into whole steps; after
 * each step come the queued contact hooks and then "OnStep". While Box2D steps, the listener
 * methods only append to events_, and RunContactHooks empties it once the step has returned. Every
 * body and joint made here carries a PhysicsCell in its user data, which the script handles refer
 * to, so whatever destroys the object must also free its cell. EngLoad creates the world the
 * methods work on.
 */
#include "scene/physics/physics_ar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/lua/live_registry.h"
#include "scene/physics/physics_script.h"
#include "scene/step_guard.h"
#include "scene/values/matrix.h"
#include "scene/values/vector.h"

namespace {

PhysicsCell* CellOf(uintptr_t userData) { return PhysicsCell::FromUserData(userData); }

}  // namespace

PhysicsAR::PhysicsAR(UI::EventHandler& context) : AR(kMetatable, context) {}

PhysicsAR::~PhysicsAR() {
  if (!world_) return;
  // The ground body holds no cell; Box2D keeps it behind every later body.
  std::vector<b2Body*> bodies;
  // Destroying a body unlinks it from the list being walked, so the bodies are gathered first and
  // destroyed in a second pass.
  for (b2Body* body = world_->Box2D().GetBodyList(); body; body = body->GetNext())
    if (body->GetUserData().pointer) bodies.push_back(body);
  for (b2Body* body : bodies) DestroyBodyAndCell(CellOf(body->GetUserData().pointer));
  // The world holds this object as its listener. Members go in reverse order of declaration, so
  // without this line events_ would be gone before the world is.
  world_.reset();
}

PhysicsAR* PhysicsAR::Check(lua_State* L, int index) { return CheckKind<PhysicsAR>(L, index); }

void PhysicsAR::DestroyBodyAndCell(PhysicsCell* cell) {
  world_->DestroyBody(cell->Body());  // its shapes' and joints' cells go through Goodbye
  // Goodbye has overloads for fixtures and joints but none for bodies, so the body's own cell is
  // freed here, after the last use of cell->Body().
  PhysicsCell::Free(cell);
}

void PhysicsAR::Goodbye(b2Fixture* fixture) { PhysicsCell::Free(CellOf(fixture->GetUserData().pointer)); }
void PhysicsAR::Goodbye(b2Joint* joint) { PhysicsCell::Free(CellOf(joint->GetUserData().pointer)); }

// ---- stepping -----------------------------------------------------------------

void PhysicsAR::Step(double seconds) { RunSteps(seconds, MaxStepsPerFrame()); }

// At 50 steps a second a quarter-second frame holds 12.5 steps, which rounds up to 13; at 2 steps
// a second it holds half a step, which still allows 1.
int32_t PhysicsAR::MaxStepsPerFrame() const {
  // Rounded up, less a hair so that a rate a rounding error above 60 still
  // gives 15; the rate is at most 1 / kMinTimeStep, so the count fits.
  const double steps = std::ceil(kMaxSecondsPerFrame * stepClock_.GetRate() - 1e-6);
  return std::max(1, static_cast<int32_t>(steps));
}

void PhysicsAR::RunSteps(double seconds, int32_t maxSteps) {
  // A frame that arrives during a step is ignored without an error; FastForward raises its own
  // before it gets here. The guard below holds stepping_ until this call is left, also when a
  // hook's error leaves it.
  if (stepping_ || !world_) return;
  StepGuard guard(stepping_);
  // Time beyond a step more than `maxSteps` cover is let go before the clock
  // sees it. Afterwards the clock keeps only the part of a step gathered (none
  // when steps were let go), so its frame count stays small however long the
  // game runs.
  const double rate = stepClock_.GetRate();
  // With 60 steps a second and a cap of 15, 10 seconds become 16/60. That makes 16 steps due, one
  // above the cap, which is how the Seek below knows to drop the remainder.
  if (rate > 0) seconds = std::min(seconds, (maxSteps + 1.0) / rate);
  stepClock_.Advance(seconds);
  const int32_t due = stepClock_.GetFrame();
  stepClock_.Seek(due > maxSteps ? 0.0 : stepClock_.GetPosition() - due);
  // The rate, the step length and the number due are fixed before any hook runs, so a hook that
  // writes timeStep affects later calls, not the steps still to run here.
  const float dt = static_cast<float>(1.0 / rate);
  for (int32_t step = 0; step < std::min(due, maxSteps); ++step) {
    world_->Step(dt, iterationCount_, *this);
    RunContactHooks();
    if (lua_State* L = GetScriptState()) {
      lua_pushnumber(L, dt);
      CallOverride("OnStep", 1, 0);
    }
  }
}

void PhysicsAR::EngRun() { Step(GetElapsedTime()); }

void PhysicsAR::ContactAdded(b2Fixture* a, b2Fixture* b, const b2Vec2& point) { Queue(false, a, b, point, 0); }

void PhysicsAR::ContactResolved(b2Fixture* a, b2Fixture* b, const b2Vec2& point, float impulse) {
  Queue(true, a, b, point, impulse);
}

void PhysicsAR::Queue(bool resolved, b2Fixture* a, b2Fixture* b, const b2Vec2& point, float impulse) {
  PhysicsCell* cellA = CellOf(a->GetUserData().pointer);
  PhysicsCell* cellB = CellOf(b->GetUserData().pointer);
  if (!cellA || !cellB) return;
  // The serials are stored beside the pointers because an address alone cannot tell whether the
  // cell is still the one that was queued; RunContactHooks checks both before it uses a cell.
  events_.push_back({resolved, cellA, cellA->serial, cellB, cellB->serial, point, impulse});
}

void PhysicsAR::RunContactHooks() {
  std::vector<ContactEvent> events;
  // The queue is emptied before the first hook runs, so a hook that raises an error, or a missing
  // script state, leaves no old contacts for the next step.
  events.swap(events_);
  lua_State* L = GetScriptState();
  if (!L) return;
  for (const ContactEvent& event : events) {
    // An earlier hook may have destroyed the shape (or its body).
    if (!LiveRegistry::IsLive(event.a, event.serialA) || !LiveRegistry::IsLive(event.b, event.serialB)) continue;
    const char* name = event.resolved ? "OnContactResolved" : "OnContact";
    const int top = lua_gettop(L);
    // Looked up anew for each event, so a hook that replaces or clears itself takes effect from
    // the next contact on. A value that is not nil and cannot be called fails in lua_pcall.
    Lua::GetObjectField(L, name, this);
    if (lua_isnil(L, -1)) {
      lua_settop(L, top);
      continue;
    }
    PushUserdata(L);
    Lua::PhysicsShape::Push(L, event.a);
    Lua::PhysicsShape::Push(L, event.b);
    Lua::PushVec2(L, event.point);
    if (event.resolved) lua_pushnumber(L, event.impulse);
    if (lua_pcall(L, event.resolved ? 5 : 4, 0, 0) != 0)
      Lua::RaiseCallError(L, (std::string("Error while calling ") + name + ": %s").c_str());
    lua_settop(L, top);
  }
}

// ---- fields -------------------------------------------------------------------

void PhysicsAR::SetTimeStep(lua_State* L, double seconds) {
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too.
  if (!(seconds >= kMinTimeStep && seconds <= kMaxTimeStep))
    Lua::RaiseError(L, Format("PhysicsAR: timeStep must be a positive number of seconds, at least %g (%g steps a "
                              "second) and at most %g (one step an hour), not %g",
                              kMinTimeStep, 1 / kMinTimeStep, kMaxTimeStep, seconds));
  stepClock_.SetRate(1.0 / seconds);
}

void PhysicsAR::SetIterationCount(lua_Integer count) {
  // More would stall the game in one step.
  iterationCount_ = static_cast<int32_t>(std::clamp<lua_Integer>(count, 0, kMaxIterations));
}

int PhysicsAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "transform") return Lua::Matrix::Push(L, transform_);
  if (name == "timeStep") return Lua::PushNumber(L, GetTimeStep());
  if (name == "iterationCount") return Lua::PushInteger(L, iterationCount_);
  if (name == "CreateBody") return Lua::PushNativeFunction(L, &CreateBody);
  if (name == "DestroyBody") return Lua::PushNativeFunction(L, &DestroyBody);
  if (name == "CreateJoint") return Lua::PushNativeFunction(L, &CreateJoint);
  if (name == "DestroyJoint") return Lua::PushNativeFunction(L, &DestroyJoint);
  if (name == "FastForward") return Lua::PushNativeFunction(L, &FastForward);
  return 0;
}

int PhysicsAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "transform") transform_ = Lua::Matrix::Check(L, 3);
  else if (name == "timeStep") SetTimeStep(L, luaL_checknumber(L, 3));
  else if (name == "iterationCount") SetIterationCount(Lua::ToInteger(L, 3));
  else return -1;
  return 0;
}

// Bounds, gravity and sleeping are read first because the world takes them at construction. A
// missing or malformed one raises its error before a world exists.
void PhysicsAR::EngLoad(lua_State* L) {
  lua_getfield(L, 1, "bounds");
  if (lua_isnil(L, -1)) Lua::RaiseError(L, Format("PhysicsAR must be created with an '%s' parameter", "bounds"));
  // left, top, right, bottom: the lower corner is (x, w), the upper (z, y).
  const Lua::Vector bounds = Lua::Vector::Check(L, lua_gettop(L));
  lua_pop(L, 1);

  b2Vec2 gravity(0, 0);
  lua_getfield(L, 1, "gravity");
  if (!lua_isnil(L, -1)) gravity = Lua::CheckVec2(L, lua_gettop(L));
  lua_pop(L, 1);

  bool allowSleep = true;
  Lua::GetBoolField(L, "inactiveSleep", allowSleep, 1);

  Lua::PhysicsCall(L, "PhysicsAR", [&] {
    world_ = std::make_unique<Physics::World>(
        b2Vec2(static_cast<float>(bounds.x), static_cast<float>(bounds.w)),
        b2Vec2(static_cast<float>(bounds.z), static_cast<float>(bounds.y)), gravity, allowSleep, *this);
  });

  lua_getfield(L, 1, "timeStep");
  // Anything but a true number is ignored at creation, even a string such as '0.02', and the
  // default stays. Writing the field later goes through luaL_checknumber, which raises an error
  // for 'x'.
  if (lua_type(L, -1) == LUA_TNUMBER) SetTimeStep(L, lua_tonumber(L, -1));
  lua_pop(L, 1);
  lua_getfield(L, 1, "iterationCount");
  if (lua_type(L, -1) == LUA_TNUMBER) SetIterationCount(Lua::ToInteger(L, -1));
  lua_pop(L, 1);
  lua_getfield(L, 1, "transform");
  if (!lua_isnil(L, -1)) transform_ = Lua::Matrix::Check(L, lua_gettop(L));
  lua_pop(L, 1);
}

// ---- methods ------------------------------------------------------------------

int PhysicsAR::CreateBody(lua_State* L) {
  PhysicsAR* self = Check(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  Physics::BodyDef def = Lua::ReadBodyDef(L, 2);
  // The cell comes before the body because the definition must carry its address as user data. Its
  // object is filled in once the body exists; if creation fails, no handle knows the cell and it
  // is freed here.
  PhysicsCell* cell = PhysicsCell::Make(PhysicsCell::Kind::Body, nullptr, *self->world_);
  def.userData = cell->AsUserData();
  try {
    Lua::PhysicsCall(L, "PhysicsAR:CreateBody{}", [&] { cell->object = self->world_->CreateBody(def); });
  } catch (...) {
    PhysicsCell::Free(cell);
    throw;
  }
  return Lua::PhysicsBody::Push(L, cell);
}

int PhysicsAR::DestroyBody(lua_State* L) {
  PhysicsAR* self = Check(L, 1);
  PhysicsCell* cell = Lua::PhysicsBody::Check(L, 2);
  if (cell->world != self->world_.get())
    Lua::RaiseError(L, "PhysicsAR:DestroyBody(): the body belongs to another physics object");
  Lua::PhysicsCall(L, "PhysicsAR:DestroyBody()", [&] { self->DestroyBodyAndCell(cell); });
  return 0;
}

int PhysicsAR::CreateJoint(lua_State* L) {
  PhysicsAR* self = Check(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  // Extra arguments are cut off so that each field pushed next lands at index 3, which CheckVec2
  // and lua_rawgeti below rely on.
  lua_settop(L, 2);
  Physics::MouseJointDef def;
  lua_getfield(L, 2, "target");
  if (lua_isnil(L, -1)) Lua::RaiseError(L, Format("PhysicsAR:%s{} requires one of: %s", "CreateJoint", "target"));
  def.target = Lua::CheckVec2(L, 3);
  lua_settop(L, 2);
  double number = 0;
  if (Lua::GetNumberField(L, "frequency", number, 2)) def.frequency = static_cast<float>(number);
  if (Lua::GetNumberField(L, "maxForce", number, 2)) def.maxForce = static_cast<float>(number);
  if (Lua::GetNumberField(L, "dampening", number, 2)) def.dampingRatio = static_cast<float>(number);
  Lua::GetBoolField(L, "collide", def.collideConnected, 2);

  lua_getfield(L, 2, "bodies");
  if (lua_isnil(L, -1)) Lua::RaiseError(L, Format("PhysicsAR:%s{} requires %s field.", "CreateJoint", "bodies"));
  if (!lua_istable(L, -1)) Lua::RaiseError(L, "PhysicsAR:CreateJoint{}: 'bodies' must be a table");
  b2Body* bodies[2];
  for (int i = 0; i < 2; ++i) {
    lua_rawgeti(L, 3, i + 1);
    // A nil entry means the world's ground body: { nil, ball } ties the ground to the ball. An
    // empty table gives the ground twice, which the world refuses.
    bodies[i] = self->world_->Ground();
    if (!lua_isnil(L, -1)) {
      PhysicsCell* cell = Lua::PhysicsBody::Check(L, lua_gettop(L));
      if (cell->world != self->world_.get())
        Lua::RaiseError(L, "PhysicsAR:CreateJoint{}: a body belongs to another physics object");
      bodies[i] = cell->Body();
    }
    lua_pop(L, 1);
  }
  def.bodyA = bodies[0];
  def.bodyB = bodies[1];

  PhysicsCell* cell = PhysicsCell::Make(PhysicsCell::Kind::Joint, nullptr, *self->world_);
  def.userData = cell->AsUserData();
  try {
    Lua::PhysicsCall(L, "PhysicsAR:CreateJoint{}", [&] { cell->object = self->world_->CreateMouseJoint(def); });
  } catch (...) {
    PhysicsCell::Free(cell);
    throw;
  }
  return Lua::PhysicsJoint::Push(L, cell);
}

int PhysicsAR::DestroyJoint(lua_State* L) {
  PhysicsAR* self = Check(L, 1);
  // A joint may have gone with one of its bodies, so a dead handle is accepted quietly here, while
  // DestroyBody raises an error for one.
  PhysicsCell* cell = Lua::PhysicsJoint::CheckHandle(L, 2);
  if (!cell) return 0;  // gone already
  if (cell->world != self->world_.get())
    Lua::RaiseError(L, "PhysicsAR:DestroyJoint(): the joint belongs to another physics object");
  Lua::PhysicsCall(L, "PhysicsAR:DestroyJoint()", [&] { self->world_->DestroyJoint(cell->Joint()); });
  PhysicsCell::Free(cell);
  return 0;
}

int PhysicsAR::FastForward(lua_State* L) {
  PhysicsAR* self = Check(L, 1);
  const double seconds = luaL_checknumber(L, 2);
  // This bounds the new seconds, but the clock may already hold part of a step. RunSteps therefore
  // gets a cap one above the limit, so that time is not let go.
  CheckFastForward(L, "PhysicsAR:FastForward()", seconds, self->stepClock_.GetRate());
  // A hook would step the world inside its own step.
  RefuseWhileStepping(L, self->stepping_, "PhysicsAR:FastForward()", "physics object");
  // Every step the seconds make due runs; the check above bounds them.
  self->RunSteps(seconds, static_cast<int32_t>(kMaxFastForwardSteps) + 1);
  return 0;
}
