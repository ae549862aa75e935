#pragma once
// The physics scene object: one Box2D world that it steps at a fixed rate
// (60 steps a second unless "timeStep" says otherwise), calling the scene
// script back after every step and for contacts. It draws nothing: scripts
// read the bodies' positions and place their own pictures.
//
//   physics = AR:Physics{ bounds = Vector:New(0, 10, 20, 0),   -- left, top, right, bottom
//                         gravity = Vector:New(0, -10),
//                         OnStep = function(self, dt) ... end,
//                         OnContact = function(self, shapeA, shapeB, point) ... end,
//                         OnContactResolved = function(self, shapeA, shapeB, point, impulse) ... end }
//   physics:FastForward(1)   -- one second of steps at once
//
// Contact points are gathered while Box2D steps, when nothing may change
// the world, and the hooks run once the step has returned, in order; a point
// whose shape was destroyed by an earlier hook is skipped. Hooks may create
// and destroy bodies and joints; stepping again from inside a step is a
// script error.

#include <lua.hpp>

#include <memory>
#include <vector>

#include "base/frame_clock.h"
#include "platform/math/matrix.h"
#include "scene/ar.h"
#include "scene/physics/physics_world.h"
#include "scene/step_guard.h"

struct PhysicsCell;

class PhysicsAR final : public AR, public Physics::GoodbyeListener, public Physics::StepListener {
 public:
  static constexpr const char* kMetatable = "QV.PhysicsAR";
  static constexpr double kDefaultRate = 60.0;
  static constexpr int kMaxIterations = 1000;
  // The shortest step a script may ask for: 10000 steps a second.
  static constexpr double kMinTimeStep = 0.0001;
  // The longest: one step an hour. A step beyond a float's range would turn
  // every moving body's position into no number.
  static constexpr double kMaxTimeStep = 3600;
  // One frame runs at most the steps of ::kMaxSecondsPerFrame (step_guard.h).
  static constexpr double kMaxSecondsPerFrame = ::kMaxSecondsPerFrame;

  explicit PhysicsAR(UI::EventHandler& context);
  // Destroys every body (with its shapes and joints) and frees their cells.
  ~PhysicsAR() override;

  // The physics object of the handle at `index`; anything else is the
  // argument error naming "QV.PhysicsAR".
  static PhysicsAR* Check(lua_State* L, int index);

  // One frame: runs the steps that `seconds` more make due, each followed by
  // its contact hooks and "OnStep", at most MaxStepsPerFrame of them (the
  // time beyond is let go). Nothing while a step runs.
  void Step(double seconds);
  // The steps of kMaxSecondsPerFrame at the current rate, at least 1.
  int32_t MaxStepsPerFrame() const;
  // Null until loaded.
  Physics::World* GetWorld() { return world_.get(); }
  double GetTimeStep() const { return 1.0 / stepClock_.GetRate(); }

 protected:
  void EngRun() override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State*) override { return true; }

 private:
  struct ContactEvent {
    bool resolved;  // "OnContactResolved", else "OnContact"
    PhysicsCell* a;
    uint64_t serialA;
    PhysicsCell* b;
    uint64_t serialB;
    b2Vec2 point;
    float impulse;
  };

  void Goodbye(b2Fixture* fixture) override;
  void Goodbye(b2Joint* joint) override;
  void ContactAdded(b2Fixture* a, b2Fixture* b, const b2Vec2& point) override;
  void ContactResolved(b2Fixture* a, b2Fixture* b, const b2Vec2& point, float impulse) override;
  void Queue(bool resolved, b2Fixture* a, b2Fixture* b, const b2Vec2& point, float impulse);
  void RunContactHooks();
  // Runs the steps due after `seconds` more, up to `maxSteps`.
  void RunSteps(double seconds, int32_t maxSteps);
  // A step length from a script: seconds from kMinTimeStep to kMaxTimeStep.
  void SetTimeStep(lua_State* L, double seconds);
  void SetIterationCount(lua_Integer count);
  // Destroys the body and frees its cell and those of its shapes and joints.
  void DestroyBodyAndCell(PhysicsCell* cell);

  static int CreateBody(lua_State* L);
  static int DestroyBody(lua_State* L);
  static int CreateJoint(lua_State* L);
  static int DestroyJoint(lua_State* L);
  static int FastForward(lua_State* L);

  platform::Matrix transform_;
  std::unique_ptr<Physics::World> world_;
  int32_t iterationCount_ = 10;
  FrameClock stepClock_{FrameClock::kEndless, kDefaultRate};
  bool stepping_ = false;
  std::vector<ContactEvent> events_;
};
