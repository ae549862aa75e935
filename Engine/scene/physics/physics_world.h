#pragma once
// The physics world of a scene, over Box2D 2.4: a world box, a ground body,
// bodies whose mass comes from their shapes or is given, circle and polygon
// shapes, mouse joints, and contact points reported while a step runs.
//
// Box2D aborts the process on input it cannot take, and on any change made
// while it steps. Every operation here checks its input first and throws
// Physics::Error (a script error at the script boundary) instead.
//
// Box2D 2.4 has no world box: after each step a body whose shapes lie wholly
// outside the box is frozen: it stops, leaves the collision, and ignores
// later moves. A body is static while it has no mass and dynamic once it has.

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace Physics {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A body's mass, with the rotational inertia about its centre of mass.
struct MassData {
  float mass = 0;
  b2Vec2 center{0, 0};
  float inertia = 0;
};

struct BodyDef {
  MassData massData;  // a mass above 0 makes the body dynamic
  b2Vec2 position{0, 0};
  float angle = 0;
  float linearDamping = 0;
  float angularDamping = 0;
  bool asleep = false;
  bool fixedRotation = false;
  bool allowSleep = true;
  bool bullet = false;
  uintptr_t userData = 0;
};

struct ShapeDef {
  enum class Kind { Circle, Polygon, Box };
  Kind kind = Kind::Circle;
  float radius = 0;               // circle
  b2Vec2 center{0, 0};            // circle or box centre, body coordinates
  std::vector<b2Vec2> vertices;   // polygon, body coordinates
  float halfWidth = 0;            // box
  float halfHeight = 0;
  float angle = 0;
  b2Filter filter;
  float friction = 0.2f;
  float restitution = 0;
  float density = 0;
  bool sensor = false;
  uintptr_t userData = 0;
};

// Drags bodyB towards the target with a spring of the given frequency.
struct MouseJointDef {
  b2Body* bodyA = nullptr;
  b2Body* bodyB = nullptr;
  b2Vec2 target{0, 0};
  float maxForce = 0;
  float frequency = 5;
  float dampingRatio = 0.7f;
  bool collideConnected = false;
  uintptr_t userData = 0;
};

// Told about contact points while a step runs; the world is locked then.
class StepListener {
 public:
  virtual ~StepListener() = default;
  // A contact point that is new in this step (sensors: when they begin to
  // overlap), in world coordinates.
  virtual void ContactAdded(b2Fixture* a, b2Fixture* b, const b2Vec2& point) = 0;
  // A contact point after the solver, with its normal plus tangent impulse.
  virtual void ContactResolved(b2Fixture* a, b2Fixture* b, const b2Vec2& point, float impulse) = 0;
};

// Told about shapes and joints that go with their body.
class GoodbyeListener {
 public:
  virtual ~GoodbyeListener() = default;
  virtual void Goodbye(b2Fixture* fixture) = 0;
  virtual void Goodbye(b2Joint* joint) = 0;
};

class World {
 public:
  // The box from `lower` to `upper` must have both sides above 0.
  World(const b2Vec2& lower, const b2Vec2& upper, const b2Vec2& gravity, bool allowSleep,
        GoodbyeListener& goodbyes);
  // Destroys what is left without telling the listener.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  b2World& Box2D() { return world_; }
  b2Body* Ground() const { return ground_; }
  bool Owns(const b2Body* body) const;

  b2Body* CreateBody(const BodyDef& def);
  // Its shapes and the joints on it go first, each told to the listener.
  void DestroyBody(b2Body* body);
  // computeMass: the body's mass is then taken from its shapes; otherwise
  // the mass it had stays.
  b2Fixture* CreateShape(b2Body* body, const ShapeDef& def, bool computeMass);
  void DestroyShape(b2Body* body, b2Fixture* fixture, bool computeMass);
  // The sum of the shapes' masses: above 0 the body becomes dynamic with
  // that mass, else static.
  void SetMassFromShapes(b2Body* body);
  b2MouseJoint* CreateMouseJoint(const MouseJointDef& def);
  void DestroyJoint(b2Joint* joint);

  // One step of `dt` seconds; contact points go to `listener` meanwhile.
  // Then bodies outside the box are frozen.
  void Step(float dt, int32_t iterations, StepListener& listener);
  bool IsStepping() const { return stepping_; }

  bool IsFrozen(const b2Body* body) const { return frozen_.count(body) != 0; }
  // Ignored for a frozen body.
  void SetTransform(b2Body* body, const b2Vec2& position, float angle);
  void SetLinearVelocity(b2Body* body, const b2Vec2& velocity);
  void SetAngularVelocity(b2Body* body, float velocity);
  void ApplyForce(b2Body* body, const b2Vec2& force, const b2Vec2& point);
  void SetTarget(b2MouseJoint* joint, const b2Vec2& target);
  void SetFilter(b2Fixture* fixture, const b2Filter& filter);

 private:
  class Listeners;

  void CheckUnlocked() const;
  void FreezeEscapees();

  b2World world_;
  b2AABB box_;
  b2Body* ground_ = nullptr;
  std::unique_ptr<Listeners> listeners_;
  std::unordered_set<const b2Body*> frozen_;
  StepListener* stepListener_ = nullptr;
  bool stepping_ = false;
};

}  // namespace Physics
