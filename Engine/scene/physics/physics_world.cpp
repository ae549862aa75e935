/*
 * Puts a checked layer over a Box2D world: each definition is validated and turned into Box2D's
 * own form, and what the library could not take is refused with an Error first. A body's mass is
 * either summed from its shapes or put back after Box2D has recomputed it. While a step runs,
 * contact callbacks are passed on to the listener given for that step, and a flag shared with the
 * changing operations makes them throw. When the library returns, bodies wholly outside the world
 * box are disabled and entered in a set that later moves consult.
 */
#include "scene/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Physics {

namespace {

bool Finite(float value) { return std::isfinite(value); }
bool Finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void Require(bool condition, const char* message) {
  if (!condition) throw Error(message);
}

// The rotational inertia that b2Body::ResetMassData would leave, computed in
// its own single-precision steps and fixture order (a new fixture goes first,
// `removed` is left out): the library aborts unless it stays above 0, which
// rounding can spoil for a small shape far from the body's origin.
bool ResetMassIsSafe(const b2Body* body, const b2Shape* added, float addedDensity, const b2Fixture* removed) {
  // With rotation fixed Box2D sets the inertia to 0 without centring it, so its assertion is not
  // reached.
  if (body->IsFixedRotation()) return true;
  float mass = 0.0f;
  float inertia = 0.0f;
  b2Vec2 center(0.0f, 0.0f);
  auto add = [&](const b2Shape& shape, float density) {
    // The library skips shapes without density too, so they must not take part in the sums.
    if (density == 0.0f) return;
    b2MassData data;
    shape.ComputeMass(&data, density);
    mass += data.mass;
    center += data.mass * data.center;
    inertia += data.I;
  };
  if (added) add(*added, addedDensity);
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    if (f != removed) add(*f->GetShape(), f->GetDensity());
  if (mass > 0.0f) center *= 1.0f / mass;
  // Without inertia to centre, the library just stores 0 and asserts nothing.
  if (!(inertia > 0.0f)) return true;
  // Moves the inertia from the body's origin to its centre of mass. A circle of radius 1e-4
  // centred at x = 1000 has 0.5 * r * r = 5e-9 beside 1e6 per unit of mass: a float loses the
  // small term, and nothing above 0 is left.
  return inertia - mass * b2Dot(center, center) > 0.0f;
}

// b2Body::SetMassData with `data` (inertia about the body's origin), the
// inertia dropped where the library's own centring would leave none.
void SetMassDataSafely(b2Body* body, b2MassData data) {
  // Box2D keeps mass data for dynamic bodies only, so callers may pass any body.
  if (body->GetType() != b2_dynamicBody) return;
  if (data.I > 0.0f && !body->IsFixedRotation()) {
    // Box2D replaces a mass of 0 or less by 1; the test has to use the same value.
    const float mass = data.mass > 0.0f ? data.mass : 1.0f;
    // For mass 1 at (1000, 0) and an inertia of 1e-4 about the centre, data.I rounds to 1e6 and
    // the difference is 0. Inertia 0 then leaves a body that moves but that torque does not turn.
    // The negated comparison also catches NaN.
    if (!(data.I - mass * b2Dot(data.center, data.center) > 0.0f)) data.I = 0.0f;
  }
  body->SetMassData(&data);
}

// The turn at b on the way from a to c: above 0 to the left, below 0 to the right, 0 when
// straight.
float Cross(const b2Vec2& a, const b2Vec2& b, const b2Vec2& c) { return b2Cross(b - a, c - b); }

// A polygon that Box2D takes as it is: 3 to 8 distinct vertices forming a
// convex, simple outline with no straight or near-straight corner, of some
// area. Either winding.
void CheckPolygon(const std::vector<b2Vec2>& vertices) {
  const size_t n = vertices.size();
  Require(n >= 3, "A polygon needs at least 3 vertices");
  Require(n <= b2_maxPolygonVertices, "A polygon has at most 8 vertices");
  for (const b2Vec2& v : vertices) Require(Finite(v), "A polygon's vertices must be finite numbers");
  // Box2D merges vertices closer than this. The test below asks for twice the distance, squared: 4
  // * weld * weld is b2_linearSlop squared.
  const float weld = 0.5f * b2_linearSlop;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      Require(b2DistanceSquared(vertices[i], vertices[j]) >= 4.0f * weld * weld,
              "A polygon's vertices must not coincide");
  double area = 0;
  double turning = 0;
  int sign = 0;
  // Each pass looks at the corner at b, between the edges a-b and b-c; the indices wrap, so the
  // last two passes take in the first vertices again.
  for (size_t i = 0; i < n; ++i) {
    const b2Vec2& a = vertices[i];
    const b2Vec2& b = vertices[(i + 1) % n];
    const b2Vec2& c = vertices[(i + 2) % n];
    const b2Vec2 e1 = b - a;
    const b2Vec2 e2 = c - b;
    const float cross = Cross(a, b, c);
    // A corner whose sine is this small counts as straight.
    Require(std::fabs(cross) > 1e-4f * e1.Length() * e2.Length(), "A polygon must be convex, without straight corners");
    // The first corner fixes the sign and the others must match it, which is why both windings
    // pass but an outline with a dent does not.
    const int s = cross > 0 ? 1 : -1;
    Require(sign == 0 || s == sign, "A polygon must be convex, without straight corners");
    sign = s;
    // Adds the signed angle between the two edges. Once round a convex outline gives 2 pi either
    // way; a five-pointed star turns the same way at each corner but reaches 4 pi, beyond the
    // limit of 3 pi below.
    turning += std::atan2(static_cast<double>(cross), static_cast<double>(b2Dot(e1, e2)));
    // The shoelace sum: twice the signed area, hence the factor 0.5 in the check.
    area += static_cast<double>(b2Cross(a, b));
  }
  // Convex corners that wind twice make a star.
  Require(std::fabs(turning) < 3 * std::numbers::pi, "A polygon must be convex, without straight corners");
  Require(std::fabs(area) * 0.5 > 1000 * b2_epsilon, "A polygon must have an area");
}

// The shape of a definition, checked.
void MakeShape(const ShapeDef& def, b2CircleShape& circle, b2PolygonShape& polygon) {
  // Fills only the object that matches the kind; the other stays as constructed, and the caller
  // must choose by the same kind.
  switch (def.kind) {
    case ShapeDef::Kind::Circle:
      Require(Finite(def.radius) && def.radius > 0, "A circle's radius must be above 0");
      Require(Finite(def.center), "A circle's center must be finite");
      circle.m_radius = def.radius;
      circle.m_p = def.center;
      return;
    case ShapeDef::Kind::Box:
      Require(Finite(def.halfWidth) && Finite(def.halfHeight) && def.halfWidth > 0 && def.halfHeight > 0,
              "A box's width and height must be above 0");
      Require(Finite(def.center) && Finite(def.angle), "A box's center and angle must be finite");
      polygon.SetAsBox(def.halfWidth, def.halfHeight, def.center, def.angle);
      return;
    case ShapeDef::Kind::Polygon: {
      CheckPolygon(def.vertices);
      const int32_t n = static_cast<int32_t>(def.vertices.size());
      polygon.Set(def.vertices.data(), n);
      // Set drops points it merges or finds on a straight line. A smaller count means the hull is
      // not the outline that was asked for.
      Require(polygon.m_count == n, "A polygon must be convex, without straight corners");
      // Set builds the hull from its rightmost vertex: start it where the
      // caller started, so the vertices read back in the order given.
      int32_t first = 0;
      while (first < n && !(polygon.m_vertices[first] == def.vertices[0])) ++first;
      // With the caller's first vertex at hull index 2 of 4, the copy takes indices 2, 3, 0, 1.
      // Temporary arrays are needed because the rotation would overwrite entries still to be read.
      if (first < n && first > 0) {
        b2Vec2 vertices[b2_maxPolygonVertices];
        b2Vec2 normals[b2_maxPolygonVertices];
        for (int32_t i = 0; i < n; ++i) {
          vertices[i] = polygon.m_vertices[(first + i) % n];
          // Normal i belongs to the edge from vertex i to the next, so the normals must shift by
          // the same amount as the vertices.
          normals[i] = polygon.m_normals[(first + i) % n];
        }
        for (int32_t i = 0; i < n; ++i) {
          polygon.m_vertices[i] = vertices[i];
          polygon.m_normals[i] = normals[i];
        }
      }
      return;
    }
  }
}

}  // namespace

// Receives Box2D's callbacks for one World. Goodbyes go to a listener fixed at construction,
// contact points to whichever listener the running step has set; with none set they are dropped.
class World::Listeners : public b2ContactListener, public b2DestructionListener {
 public:
  Listeners(World& world, GoodbyeListener& goodbyes) : world_(world), goodbyes_(goodbyes) {}

  // Box2D calls these for joints and fixtures that go because their body is destroyed, not for
  // those destroyed directly through DestroyJoint or DestroyFixture.
  void SayGoodbye(b2Joint* joint) override { goodbyes_.Goodbye(joint); }
  void SayGoodbye(b2Fixture* fixture) override { goodbyes_.Goodbye(fixture); }

  void BeginContact(b2Contact* contact) override {
    // Sensors are never solved: their points are found here.
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    StepListener* listener = world_.stepListener_;
    // Contacts between two solid shapes are left to PreSolve, so no point is reported twice.
    if (!listener || !(a->IsSensor() || b->IsSensor())) return;
    const b2Transform& xfA = a->GetBody()->GetTransform();
    const b2Transform& xfB = b->GetBody()->GetTransform();
    b2Manifold manifold;
    // Box2D only tests sensors for overlap and leaves the contact's own manifold empty, so one is
    // computed here into a local.
    contact->Evaluate(&manifold, xfA, xfB);
    if (manifold.pointCount == 0) {
      // Overlapping without a manifold: the middle of the two boxes' overlap.
      const b2AABB& boxA = a->GetAABB(contact->GetChildIndexA());
      const b2AABB& boxB = b->GetAABB(contact->GetChildIndexB());
      // The larger of the lower corners and the smaller of the upper ones bound the overlap: boxes
      // spanning x from 0 to 4 and from 3 to 6 share 3 to 4, which gives 3.5.
      b2Vec2 lower = b2Max(boxA.lowerBound, boxB.lowerBound);
      b2Vec2 upper = b2Min(boxA.upperBound, boxB.upperBound);
      listener->ContactAdded(a, b, 0.5f * (lower + upper));
      return;
    }
    b2WorldManifold points;
    points.Initialize(&manifold, xfA, a->GetShape()->m_radius, xfB, b->GetShape()->m_radius);
    for (int32_t i = 0; i < manifold.pointCount; ++i) listener->ContactAdded(a, b, points.points[i]);
  }

  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override {
    StepListener* listener = world_.stepListener_;
    if (!listener) return;
    b2PointState before[b2_maxManifoldPoints];
    b2PointState now[b2_maxManifoldPoints];
    const b2Manifold* manifold = contact->GetManifold();
    // Points are matched by their ids between the old manifold and the new one. PreSolve comes
    // again in each step for a lasting contact, and only points in b2_addState are new, so a
    // resting body does not report the same point over and over.
    b2GetPointStates(before, now, oldManifold, manifold);
    b2WorldManifold points;
    contact->GetWorldManifold(&points);
    for (int32_t i = 0; i < manifold->pointCount; ++i)
      if (now[i] == b2_addState) listener->ContactAdded(contact->GetFixtureA(), contact->GetFixtureB(), points.points[i]);
  }

  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
    StepListener* listener = world_.stepListener_;
    if (!listener) return;
    b2WorldManifold points;
    contact->GetWorldManifold(&points);
    // The solver may work with one point where the manifold has two nearly redundant ones; the
    // smaller count keeps both arrays within what was filled.
    const int32_t count = std::min(impulse->count, contact->GetManifold()->pointCount);
    // The tangent impulse is signed, so the sum can be below the normal impulse: 3 and -1 are
    // reported as 2.
    for (int32_t i = 0; i < count; ++i)
      listener->ContactResolved(contact->GetFixtureA(), contact->GetFixtureB(), points.points[i],
                                impulse->normalImpulses[i] + impulse->tangentImpulses[i]);
  }

 private:
  World& world_;
  GoodbyeListener& goodbyes_;
};

World::World(const b2Vec2& lower, const b2Vec2& upper, const b2Vec2& gravity, bool allowSleep,
             GoodbyeListener& goodbyes)
    : world_(gravity) {
  // The comparisons are strict, so a box from (0, 0) to (0, 5), which has no width, is refused.
  Require(Finite(lower) && Finite(upper) && lower.x < upper.x && lower.y < upper.y,
          "The world box must have its lower corner below and left of its upper corner");
  Require(Finite(gravity), "Gravity must be finite");
  box_.lowerBound = lower;
  box_.upperBound = upper;
  world_.SetAllowSleeping(allowSleep);
  // The listeners keep a reference to this World and Box2D keeps raw pointers to them, so the
  // World has to stay at its address.
  listeners_ = std::make_unique<Listeners>(*this, goodbyes);
  world_.SetDestructionListener(listeners_.get());
  world_.SetContactListener(listeners_.get());
  // A default definition gives a static body at the origin. It has no shapes and can serve as the
  // fixed end of a mouse joint; CreateShape, DestroyBody and SetMassFromShapes refuse it.
  b2BodyDef ground;
  ground_ = world_.CreateBody(&ground);
}

World::~World() {
  // b2World's destructor tells no listener; none is wanted here.
  world_.SetDestructionListener(nullptr);
  // listeners_ is declared after world_ and so is destroyed before it; world_ must not be left
  // pointing at it.
  world_.SetContactListener(nullptr);
}

// Null gives false, but any other pointer is dereferenced, so it must be to a body that still
// exists. The ground body passes; callers that must not touch it test for it themselves.
bool World::Owns(const b2Body* body) const { return body && body->GetWorld() == &world_; }

void World::CheckUnlocked() const {
  // stepping_ covers all of Step, including the freezing after the library has returned; IsLocked
  // covers Box2D's own lock, also when it was stepped through Box2D().
  if (stepping_ || world_.IsLocked()) throw Error("The physics world cannot be changed while it steps");
}

b2Body* World::CreateBody(const BodyDef& def) {
  CheckUnlocked();
  Require(Finite(def.position) && Finite(def.angle), "A body's position and angle must be finite");
  Require(Finite(def.linearDamping) && Finite(def.angularDamping) && def.linearDamping >= 0 &&
              def.angularDamping >= 0,
          "A body's dampening must be 0 or more");
  Require(Finite(def.massData.mass) && Finite(def.massData.center) && Finite(def.massData.inertia),
          "A body's mass data must be finite");
  b2BodyDef bd;
  // A mass of 0 or below gives a static body, and the rest of the mass data is then ignored.
  bd.type = def.massData.mass > 0 ? b2_dynamicBody : b2_staticBody;
  bd.position = def.position;
  bd.angle = def.angle;
  bd.linearDamping = def.linearDamping;
  bd.angularDamping = def.angularDamping;
  bd.awake = !def.asleep;
  bd.allowSleep = def.allowSleep;
  bd.fixedRotation = def.fixedRotation;
  bd.bullet = def.bullet;
  bd.userData.pointer = def.userData;
  b2Body* body = world_.CreateBody(&bd);
  if (bd.type == b2_dynamicBody) {
    const MassData& m = def.massData;
    // The inertia is moved from the centre of mass to the origin: mass 2 at (3, 0) with inertia 1
    // gives 1 + 2 * 9 = 19, and Box2D takes the 18 off again. An inertia of 0 or less is passed as
    // 0.
    b2MassData data;
    data.mass = m.mass;
    data.center = m.center;
    // Box2D takes the inertia about the body's origin.
    data.I = m.inertia > 0 ? m.inertia + m.mass * b2Dot(m.center, m.center) : 0.0f;
    SetMassDataSafely(body, data);
  }
  return body;
}

void World::DestroyBody(b2Body* body) {
  CheckUnlocked();
  Require(Owns(body) && body != ground_, "The body is not one of this world's");
  // The set is keyed by address. If the entry stayed, a later body allocated at the same address
  // would count as frozen from its start.
  frozen_.erase(body);
  world_.DestroyBody(body);
}

b2Fixture* World::CreateShape(b2Body* body, const ShapeDef& def, bool computeMass) {
  // All checks come before CreateFixture, so a refused shape leaves the body as it was.
  CheckUnlocked();
  Require(Owns(body) && body != ground_, "The body is not one of this world's");
  b2CircleShape circle;
  b2PolygonShape polygon;
  MakeShape(def, circle, polygon);
  const b2Shape& shape = def.kind == ShapeDef::Kind::Circle ? static_cast<const b2Shape&>(circle) : polygon;
  Require(Finite(def.density) && def.density >= 0, "A shape's density must be 0 or more");
  Require(Finite(def.friction) && def.friction >= 0, "A shape's friction must be 0 or more");
  Require(Finite(def.restitution), "A shape's restitution must be a finite number");

  // Box2D recomputes a dynamic body's mass for a shape with density.
  const bool dynamic = body->GetType() == b2_dynamicBody;
  // Adding a shape without density to a dynamic body recomputes nothing, so the inertia test can
  // be left out unless computeMass asks for it.
  const bool resets = computeMass || (dynamic && def.density > 0);
  Require(!resets || ResetMassIsSafe(body, &shape, def.density, nullptr),
          "The shape is too small for its distance from the body's origin to give the body a usable mass");
  // Read before the fixture is added, since adding it may overwrite the mass. GetMassData gives
  // the inertia about the origin, the form SetMassData expects, so the values can go straight
  // back.
  b2MassData kept;
  body->GetMassData(&kept);

  b2FixtureDef fd;
  // CreateFixture clones the shape, so a pointer to a local is enough.
  fd.shape = &shape;
  fd.friction = def.friction;
  fd.restitution = def.restitution;
  fd.density = def.density;
  fd.isSensor = def.sensor;
  fd.filter = def.filter;
  fd.userData.pointer = def.userData;
  b2Fixture* fixture = body->CreateFixture(&fd);
  // Without computeMass, a dynamic body given mass 5 that gets a shape of mass 3 holds 3 at this
  // point, because Box2D counts shapes only; the kept 5 is then put back.
  if (computeMass) SetMassFromShapes(body);
  else if (dynamic && def.density > 0) SetMassDataSafely(body, kept);
  return fixture;
}

void World::DestroyShape(b2Body* body, b2Fixture* fixture, bool computeMass) {
  CheckUnlocked();
  Require(Owns(body) && fixture->GetBody() == body, "The shape is not one of this body's");
  const bool dynamic = body->GetType() == b2_dynamicBody;
  // Unlike adding, removing a fixture makes Box2D recompute a dynamic body's mass whatever the
  // density, so the remaining shapes are tested for each dynamic body.
  Require(!(dynamic || computeMass) || ResetMassIsSafe(body, nullptr, 0, fixture),
          "The shapes left are too small for their distance from the body's origin to give it a usable mass");
  b2MassData kept;
  body->GetMassData(&kept);
  body->DestroyFixture(fixture);
  // If the last shape with density went, SetMassFromShapes finds a sum of 0 and turns the body
  // static.
  if (computeMass) SetMassFromShapes(body);
  else SetMassDataSafely(body, kept);
}

void World::SetMassFromShapes(b2Body* body) {
  CheckUnlocked();
  Require(Owns(body) && body != ground_, "The body is not one of this world's");
  float mass = 0;
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    if (f->GetDensity() == 0.0f) continue;
    b2MassData data;
    f->GetShape()->ComputeMass(&data, f->GetDensity());
    mass += data.mass;
  }
  // A single circle of radius 1 and density 1 sums to about 3.14 and makes the body dynamic.
  // Shapes without density, or no shapes, leave 0.
  if (mass > 0) {
    // Needed before either branch, as a change to dynamic recomputes the mass just as
    // ResetMassData does.
    Require(ResetMassIsSafe(body, nullptr, 0, nullptr),
            "The body's shapes are too small for their distance from its origin to give it a usable mass");
    if (body->GetType() == b2_dynamicBody) body->ResetMassData();
    else body->SetType(b2_dynamicBody);
  } else if (body->GetType() != b2_staticBody) {
    body->SetType(b2_staticBody);
  }
}

b2MouseJoint* World::CreateMouseJoint(const MouseJointDef& def) {
  CheckUnlocked();
  // Comes first because it refuses null, and the checks after it dereference bodyB.
  Require(Owns(def.bodyA) && Owns(def.bodyB), "A joint's bodies must be of this world");
  Require(def.bodyA != def.bodyB, "A joint needs two different bodies");
  Require(def.bodyB->GetType() == b2_dynamicBody, "The body a mouse joint drags (its second) must have mass");
  Require(Finite(def.target), "A joint's target must be finite");
  Require(Finite(def.maxForce) && def.maxForce >= 0, "A joint's maxForce must be 0 or more");
  Require(Finite(def.frequency) && def.frequency > 0, "A joint's frequency must be above 0");
  Require(Finite(def.dampingRatio) && def.dampingRatio >= 0, "A joint's dampening must be 0 or more");
  b2MouseJointDef jd;
  jd.bodyA = def.bodyA;
  jd.bodyB = def.bodyB;
  jd.target = def.target;
  jd.maxForce = def.maxForce;
  jd.collideConnected = def.collideConnected;
  jd.userData.pointer = def.userData;
  // Box2D 2.4 joints take stiffness and damping, which depend on the masses. For mass 1 dragged
  // against the ground at frequency 5 and ratio 0.7, the angular frequency is about 31.4, the
  // stiffness about 987 and the damping about 44.
  b2LinearStiffness(jd.stiffness, jd.damping, def.frequency, def.dampingRatio, def.bodyA, def.bodyB);
  // A sleeping body is not simulated and would not follow the target.
  def.bodyB->SetAwake(true);
  return static_cast<b2MouseJoint*>(world_.CreateJoint(&jd));
}

void World::DestroyJoint(b2Joint* joint) {
  CheckUnlocked();
  world_.DestroyJoint(joint);
}

void World::Step(float dt, int32_t iterations, StepListener& listener) {
  // Also refuses a Step called from within a listener.
  CheckUnlocked();
  stepListener_ = &listener;
  stepping_ = true;
  // Clears both fields on a normal return and on an exception alike; otherwise stepping_ would
  // stay set and each later change would be refused. It runs after FreezeEscapees.
  struct Done {
    World& world;
    ~Done() {
      world.stepListener_ = nullptr;
      world.stepping_ = false;
    }
  } done{*this};
  // The same count serves for the velocity and the position iterations.
  world_.Step(dt, iterations, iterations);
  FreezeEscapees();
}

void World::FreezeEscapees() {
  // Works on the bodies directly: stepping_ is still set, so this class's own setters would throw
  // here.
  for (b2Body* body = world_.GetBodyList(); body; body = body->GetNext()) {
    // A body without shapes has no box to compare and is never frozen.
    if (body == ground_ || !body->GetFixtureList() || IsFrozen(body)) continue;
    b2AABB box;
    box.lowerBound = box.upperBound = b2Vec2(0, 0);
    bool first = true;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      for (int32_t child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        b2AABB part;
        f->GetShape()->ComputeAABB(&part, body->GetTransform(), child);
        // The first part replaces the initial box at the origin. Combining with it instead would
        // stretch the box of a body at (200, 0) back to the centre, and it would seem to be still
        // inside.
        if (first) box = part;
        else box.Combine(part);
        first = false;
      }
    }
    // Touching or partial overlap keeps a body active. With an edge at x = 100, a ball of radius
    // 0.5 stays at 100.4, where it begins at 99.9, and is frozen at 101.
    if (b2TestOverlap(box, box_)) continue;
    // Only DestroyBody takes a body out again, so freezing lasts as long as the body does.
    frozen_.insert(body);
    body->SetLinearVelocity(b2Vec2(0, 0));
    body->SetAngularVelocity(0);
    body->SetEnabled(false);  // Box2D's step has returned: the world is unlocked
  }
}

void World::SetTransform(b2Body* body, const b2Vec2& position, float angle) {
  CheckUnlocked();
  Require(Finite(position) && Finite(angle), "A body's position and angle must be finite");
  // The arguments are checked even for a frozen body, so bad numbers throw while good ones are
  // silently ignored. The velocity and force functions below do the same.
  if (!IsFrozen(body)) body->SetTransform(position, angle);
}

void World::SetLinearVelocity(b2Body* body, const b2Vec2& velocity) {
  CheckUnlocked();
  Require(Finite(velocity), "A velocity must be finite");
  if (!IsFrozen(body)) body->SetLinearVelocity(velocity);
}

void World::SetAngularVelocity(b2Body* body, float velocity) {
  CheckUnlocked();
  Require(Finite(velocity), "A velocity must be finite");
  if (!IsFrozen(body)) body->SetAngularVelocity(velocity);
}

void World::ApplyForce(b2Body* body, const b2Vec2& force, const b2Vec2& point) {
  CheckUnlocked();
  Require(Finite(force) && Finite(point), "A force and its point must be finite");
  // The last argument wakes a sleeping body, which would otherwise not take the force.
  if (!IsFrozen(body)) body->ApplyForce(force, point, true);
}

void World::SetTarget(b2MouseJoint* joint, const b2Vec2& target) {
  CheckUnlocked();
  Require(Finite(target), "A joint's target must be finite");
  joint->SetTarget(target);
}

void World::SetFilter(b2Fixture* fixture, const b2Filter& filter) {
  CheckUnlocked();
  // Box2D flags the fixture's existing contacts to be filtered again, so the new filter takes
  // effect in the next step.
  fixture->SetFilterData(filter);
}

}  // namespace Physics
