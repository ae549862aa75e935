// The Box2D adapter on its own: changes asked for while Box2D steps are
// refused instead of reaching its asserts, masses that Box2D's own centring
// would reject are refused, and the world box freezes what leaves it.
#include "scene/physics/physics_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct NoGoodbyes : Physics::GoodbyeListener {
  void Goodbye(b2Fixture*) override {}
  void Goodbye(b2Joint*) override {}
};

// Runs `during` at the first contact point of a step.
struct TryDuringStep : Physics::StepListener {
  std::function<void()> during;
  std::vector<std::string> refusals;
  void ContactAdded(b2Fixture*, b2Fixture*, const b2Vec2&) override { Try(); }
  void ContactResolved(b2Fixture*, b2Fixture*, const b2Vec2&, float) override { Try(); }
  void Try() {
    try {
      during();
      refusals.push_back("");
    } catch (const Physics::Error& e) {
      refusals.push_back(e.what());
    }
  }
};

class WorldTest : public ::testing::Test {
 protected:
  Physics::ShapeDef Circle(float radius, float density, b2Vec2 center = {0, 0}) {
    Physics::ShapeDef def;
    def.radius = radius;
    def.density = density;
    def.center = center;
    return def;
  }
  b2Body* Ball(float y) {
    Physics::BodyDef def;
    def.position = {0, y};
    b2Body* body = world.CreateBody(def);
    world.CreateShape(body, Circle(0.5f, 1), true);
    return body;
  }

  NoGoodbyes goodbyes;
  Physics::World world{{-100, -100}, {100, 100}, {0, -10}, true, goodbyes};
};

TEST_F(WorldTest, NothingChangesTheWorldWhileItSteps) {
  b2Body* ground = world.CreateBody({});
  Physics::ShapeDef box;
  box.kind = Physics::ShapeDef::Kind::Box;
  box.halfWidth = 10;
  box.halfHeight = 0.5f;
  b2Fixture* floor = world.CreateShape(ground, box, true);
  b2Body* ball = Ball(0.9f);

  const std::vector<std::function<void()>> changes = {
      [&] { world.CreateBody({}); },
      [&] { world.DestroyBody(ball); },
      [&] { world.CreateShape(ball, Circle(1, 1), true); },
      [&] { world.DestroyShape(ground, floor, true); },
      [&] { world.SetMassFromShapes(ball); },
      [&] { world.SetTransform(ball, {1, 1}, 0); },
      [&] { world.SetLinearVelocity(ball, {1, 1}); },
      [&] { world.ApplyForce(ball, {1, 1}, {0, 0}); },
      [&] {
        Physics::MouseJointDef joint;
        joint.bodyA = world.Ground();
        joint.bodyB = ball;
        world.CreateMouseJoint(joint);
      },
      [&] {
        TryDuringStep inner;
        world.Step(1.0f / 60, 10, inner);
      },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    TryDuringStep listener;
    listener.during = changes[i];
    for (int step = 0; step < 10 && listener.refusals.empty(); ++step) world.Step(1.0f / 60, 10, listener);
    ASSERT_FALSE(listener.refusals.empty()) << "no contact";
    for (const std::string& refusal : listener.refusals)
      EXPECT_EQ(refusal, "The physics world cannot be changed while it steps");
  }
  EXPECT_EQ(world.Box2D().GetBodyCount(), 3);
  EXPECT_FALSE(world.IsStepping());
  // After the step the same change is taken.
  EXPECT_NO_THROW(world.SetTransform(ball, {1, 1}, 0));
}

TEST_F(WorldTest, ShapesFarFromTheirBodysOriginDoNotSpoilItsMass) {
  b2Body* body = world.CreateBody({});
  // In single precision the inertia of this tiny circle vanishes beside its
  // distance: Box2D's centring would leave none and abort.
  EXPECT_THROW(world.CreateShape(body, Circle(1e-4f, 1, {1000, 0}), true), Physics::Error);
  EXPECT_EQ(body->GetFixtureList(), nullptr);
  // A reasonable one is taken, even after a refused one.
  b2Fixture* fixture = world.CreateShape(body, Circle(1, 1, {10, 0}), true);
  EXPECT_EQ(body->GetType(), b2_dynamicBody);
  EXPECT_NEAR(body->GetMass(), b2_pi, 1e-4);
  // Given mass data whose inertia would vanish the same way turns rotation off.
  Physics::BodyDef heavy;
  heavy.massData = {1, {1000, 0}, 1e-4f};
  b2Body* spun = world.CreateBody(heavy);
  EXPECT_EQ(spun->GetType(), b2_dynamicBody);
  EXPECT_FLOAT_EQ(spun->GetMass(), 1);
  world.DestroyShape(body, fixture, true);
  EXPECT_EQ(body->GetType(), b2_staticBody);
}

TEST_F(WorldTest, ShapesOfAnotherBodyOrWorldAreRefused) {
  NoGoodbyes more;
  Physics::World other{{-1, -1}, {1, 1}, {0, 0}, true, more};
  b2Body* mine = Ball(0);
  b2Body* theirs = other.CreateBody({});
  b2Fixture* theirShape = other.CreateShape(theirs, Circle(0.5f, 0), true);
  EXPECT_THROW(world.DestroyShape(mine, theirShape, true), Physics::Error);
  EXPECT_THROW(world.DestroyBody(theirs), Physics::Error);
  EXPECT_THROW(world.DestroyBody(world.Ground()), Physics::Error);
  Physics::MouseJointDef joint;
  joint.bodyA = world.Ground();
  joint.bodyB = theirs;
  EXPECT_THROW(world.CreateMouseJoint(joint), Physics::Error);
  EXPECT_THROW(Physics::World({0, 0}, {0, 5}, {0, 0}, true, more), Physics::Error);
}

}  // namespace
