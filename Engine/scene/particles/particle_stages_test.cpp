// The stage kinds through their script handles: every kind's readable and
// writable settings and their errors, the creation rules, and what each kind
// writes into the particles, on an emitter stepped by hand with the
// process-wide generator seeded.
#include "scene/particles/particle_stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/sfmt.h"
#include "fatal_trap.h"
#include "qvui/lua/live_registry.h"
#include "scene/particles/particle_ar.h"
#include "value_script_test.h"

namespace {

constexpr double kOneStep = 1.0 / 30 + 1e-7;

class StageTest : public ValueScriptTest {
 protected:
  StageTest() { init_gen_rand(77); }
  ~StageTest() override {
    for (ParticleStage* stage : added) LiveRegistry::Remove(stage);
  }

  // Adds a stage of `kind` from the table `settings` (Lua) and makes the
  // global `global` its handle. Empty: the error text.
  std::string Add(const char* kind, const std::string& settings, const char* global = "s") {
    std::unique_ptr<ParticleStage> stage = Particle::MakeStage(kind, *emitter, L);
    if (!stage) return std::string("no kind ") + kind;
    ParticleStage* raw = stage.get();
    if (std::string error = Load(*raw, settings, true); !error.empty()) return error;
    emitter->AddStage(std::move(stage));
    added.push_back(raw);
    Lua::ParticleStageHandle::Push(L, raw, LiveRegistry::Enter(raw));
    lua_setglobal(L, global);
    return "";
  }

  // Loads the stage added last again from the table `settings` (Lua), as
  // assigning a table to its name does. Empty: the error text.
  std::string Reload(const std::string& settings) { return Load(*added.back(), settings, false); }

  // Loads `stage` from the table `settings` (Lua) in a protected call.
  // Empty: the error text.
  std::string Load(ParticleStage& stage, const std::string& settings, bool first) {
    std::string error = Run("particleSettings = " + settings);
    if (!error.empty()) return error;
    lua_pushcfunction(L, &LoadStage);
    lua_pushlightuserdata(L, &stage);
    lua_pushboolean(L, first);
    lua_getglobal(L, "particleSettings");
    if (lua_pcall(L, 3, 0, 0) != 0) {
      error = lua_tostring(L, -1);
      lua_pop(L, 1);
    }
    return error;
  }
  // (stage, first, table): the table on the stack top.
  static int LoadStage(lua_State* L) {
    auto* stage = static_cast<ParticleStage*>(lua_touserdata(L, 1));
    const bool first = lua_toboolean(L, 2);
    lua_settop(L, 3);
    stage->Load(L, first);
    return 0;
  }

  // A new emitter for the next case; handles of the old one's stages die.
  void Renew() {
    for (ParticleStage* stage : added) LiveRegistry::Remove(stage);
    added.clear();
    emitter = std::make_unique<ParticleEmitter>(1.0f, 64, 32, 0.0);
  }

  std::unique_ptr<ParticleEmitter> emitter = std::make_unique<ParticleEmitter>(1.0f, 64, 32, 0.0);
  std::vector<ParticleStage*> added;
};

TEST_F(StageTest, EveryKindReadsBackWhatItIsGivenAndWritten) {
  struct Case {
    const char* kind;
    const char* settings;
    const char* write;  // Lua run after creation; may be empty
    std::vector<ValueCase> values;
  };
  const std::vector<Case> cases = {
      {"Angle", "{ min = 1, max = 2 }", "s.max = 3", {{"s.min", "1"}, {"s.max", "3"}}},
      {"Color", "{ base = Color:New(1, 2, 3, 4), min = 0.5 }", "s.max = 0.75",
       {{"s.base.r", "2"}, {"s.base.a", "1"}, {"s.min", "0.5"}, {"s.max", "0.75"}}},
      {"Drag", "{}", "", {{"s.factor", "0.94999998807907"}}},
      {"Drag", "{ factor = 0.5 }", "s.factor = 0.25", {{"s.factor", "0.25"}}},
      {"Fade", "{ start = 0.5, alpha1 = 10.9 }", "s.alpha2 = -3.7",
       {{"s.start", "0.5"}, {"s.duration", "1"}, {"s.alpha1", "10"}, {"s.alpha2", "-3"}}},
      {"Force", "{ vector = Vector:New(0.1, -900, 3) }", "",
       {{"s.vector.x", "0.10000000149012"}, {"s.vector.y", "-900"}, {"s.vector.z", "3"}, {"#s.vector", "3"}}},
      {"Force", "{ vector = Vector:New(1, 2, 3) }", "s.vector = Vector:New(4, 5)", {{"s.vector.y", "5"}, {"s.vector.z", "0"}}},
      {"Path", "{ position = Vector:New(1, 2, 3), scale = 2 }", "s.alpha = 0.5",
       {{"s.position.z", "3"}, {"s.scale", "2"}, {"s.alpha", "0.5"}}},
      {"PlaneCollision", "{ normal = Vector:New(0, 3, 4), elasticity = 2, friction = -1 }", "s.friction = 0.5",
       {{"s.normal.y", "0.60000002384186"}, {"s.normal.z", "0.80000001192093"}, {"s.elasticity", "1"},
        {"s.friction", "0.5"}}},
      {"Position", "{ min = Vector:New(1, 2, 3), max = Vector:New(4, 5, 6, 7) }", "",
       {{"s.min.w", "1"}, {"s.max.w", "7"}, {"#s.min", "4"}}},
      {"PositionPerspective", "{ fovy = 1, aspectRatio = 2, zN = 1, zF = 10 }", "s.zF = 20",
       {{"s.fovy", "1"}, {"s.aspectRatio", "2"}, {"s.zN", "1"}, {"s.zF", "20"}, {"#s.max", "4"}}},
      {"Revolve", "{ position = Vector:New(5, 6, 7) }", "s.distanceMod = 2",
       {{"s.position.x", "5"}, {"s.factor", "1"}, {"s.distanceMod", "2"}}},
      {"Scale", "{ min = 2 }", "s.max = 4", {{"s.min", "2"}, {"s.max", "4"}}},
      {"Script", "{ Init = print }", "s.Emit = type; s.Init = nil",
       {{"s.Init", "nil"}, {"s.Emit == type", "true"}}},
      {"Turbulence", "{ factor = 2, y = false }", "s.z = false",
       {{"s.factor", "2"}, {"s.x", "true"}, {"s.y", "false"}, {"s.z", "false"}}},
      {"Velocity", "{ direction = Vector:New(3, 0, 4), maxSpeed = 5 }", "s.minSpeed = 1",
       {{"s.direction.x", "0.60000002384186"}, {"s.direction.w", "1"}, {"s.maxSpeed", "5"}, {"s.minSpeed", "1"},
        {"s.azimuthVariance", "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(Add(c.kind, c.settings), "");
    if (*c.write) {
      ASSERT_EQ(Run(c.write), "");
    }
    for (const ValueCase& value : c.values) EXPECT_EQ(Eval(value.expression), value.expected) << value.expression;
  }
}

// Every setting of every kind with plain fields: its default, what creation
// and a write store, a write of the wrong type (an error that keeps the value)
// and creation with the wrong type (numbers and booleans count as absent,
// Colors and Vectors are errors).
TEST_F(StageTest, EverySettingReadsItsDefaultCreationAndWritesAndRefusesWrongTypes) {
  enum Type { kNumber, kAlpha, kFlag, kRequired, kColor, kVec3, kVec4 };
  struct Field {
    const char* name;
    Type type;
    const char* fallback;  // read after creation without the field
    // The field's value at creation and its reading, then a value assigned
    // through the handle and its reading.
    const char* created = "0.5";
    const char* createdRead = "0.5";
    const char* written = "0.25";
    const char* writtenRead = "0.25";
  };
  struct Case {
    const char* kind;
    std::vector<Field> fields;
    const char* base = "";  // settings every creation gives
  };
  const char* const vectorAt = "Vector:New(1, 2, 3)";
  const std::vector<Case> cases = {
      {"Angle", {{"min", kNumber, "0", "1.5", "1.5", "-2", "-2"}, {"max", kNumber, "0", "1.5", "1.5", "-2", "-2"}}},
      {"Color",
       {{"base", kColor, "255,255,255,255", "Color:New(1, 2, 3, 4)", "1,2,3,4", "Color:New(5, 6, 7, 8)", "5,6,7,8"},
        {"min", kNumber, "1"},
        {"max", kNumber, "1"}}},
      {"Drag", {{"factor", kNumber, "0.94999998807907"}}},
      {"Fade",
       {{"start", kNumber, "0"}, {"duration", kNumber, "1"}, {"alpha1", kAlpha, "0", "10.9", "10", "-3.7", "-3"},
        {"alpha2", kAlpha, "255", "1e300", "1000000000", "0/0", "0"}}},
      {"Force", {{"vector", kVec3, "0,-1,0,3", "Vector:New(1, 2, 3, 9)", "1,2,3,3", "Vector:New(4, 5)", "4,5,0,3"}}},
      {"Path",
       {{"position", kVec3, "0,0,0,3", vectorAt, "1,2,3,3", "Vector:New(4, 5, 6)", "4,5,6,3"},
        {"scale", kNumber, "1", "0.5", "0.5", "2", "2"},
        {"alpha", kNumber, "1"}}},
      // The normal is normalised, elasticity and friction held within 0 .. 1.
      {"PlaneCollision",
       {{"position", kVec3, "0,0,0,3", vectorAt, "1,2,3,3", "Vector:New(4, 5, 6)", "4,5,6,3"},
        {"normal", kVec3, "0,1,0,3", "Vector:New(0, 0, 2)", "0,0,1,3", "Vector:New(3, 4, 0)",
         "0.60000002384186,0.80000001192093,0,3"},
        {"elasticity", kNumber, "1", "-1", "0"},
        {"friction", kNumber, "0", "0.5", "0.5", "2", "1"}}},
      {"Position",
       {{"min", kVec4, "0,0,0,1,4", "Vector:New(1, 2, 3, 7)", "1,2,3,7,4", "Vector:New(4, 5, 6)", "4,5,6,1,4"},
        {"max", kVec4, "0,0,0,1,4", "Vector:New(-1, 2, 3, 7)", "-1,2,3,7,4", "Vector:New(4, 5)", "4,5,0,1,4"}}},
      {"PositionPerspective",
       {{"min", kVec4, "0,0,0,1,4", "Vector:New(1, 2, 3, 7)", "1,2,3,7,4", "Vector:New(4, 5)", "4,5,0,1,4"},
        {"max", kVec4, "0,0,0,1,4", "Vector:New(1, 2, 3, 7)", "1,2,3,7,4", "Vector:New(4, 5, 6)", "4,5,6,1,4"},
        {"fovy", kRequired, "1", "0.5", "0.5", "2", "2"},
        {"aspectRatio", kRequired, "2"},
        {"zN", kRequired, "1", "0.5", "0.5", "2", "2"},
        {"zF", kRequired, "10", "0.5", "0.5", "20", "20"}},
       "fovy = 1, aspectRatio = 2, zN = 1, zF = 10, "},
      {"Revolve",
       {{"position", kVec3, "0,0,0,3", vectorAt, "1,2,3,3", "Vector:New(4, 5, 6)", "4,5,6,3"},
        {"factor", kNumber, "1"},
        {"distanceMod", kNumber, "1"}}},
      {"Scale", {{"min", kNumber, "1"}, {"max", kNumber, "1"}}},
      {"Turbulence",
       {{"factor", kNumber, "0.94999998807907"}, {"x", kFlag, "true", "false", "false", "true", "true"},
        {"y", kFlag, "true", "false", "false", "true", "true"},
        {"z", kFlag, "true", "false", "false", "true", "true"}}},
      // The direction is normalised and keeps its w when given a Vector without one.
      {"Velocity",
       {{"direction", kVec4, "0,1,0,1,4", "Vector:New(0, 0, 2, 7)", "0,0,1,7,4", "Vector:New(0, 3, 0)", "0,1,0,7,4"},
        {"minSpeed", kNumber, "0"},
        {"maxSpeed", kNumber, "0"},
        {"inclinationVariance", kNumber, "0"},
        {"azimuthVariance", kNumber, "0"}}},
  };
  struct TypeRule {
    const char* read;      // Lua reading the field "F"
    const char* wrong;     // a value of another type
    const char* fragment;  // of the error writing it gives
    bool lenientCreation;  // creation with it keeps the default
  };
  const auto rule = [](Type type) -> TypeRule {
    switch (type) {
      case kNumber:
      case kAlpha: return {"s.F", "'x'", "number expected", true};
      case kRequired: return {"s.F", "'x'", "number expected", false};
      case kFlag: return {"s.F", "1", "boolean", true};
      case kColor: return {"s.F.a..','..s.F.r..','..s.F.g..','..s.F.b", "5", "QV.Color", false};
      case kVec3: return {"s.F.x..','..s.F.y..','..s.F.z..','..#s.F", "5", "QV.Vector", false};
      case kVec4: return {"s.F.x..','..s.F.y..','..s.F.z..','..s.F.w..','..#s.F", "5", "QV.Vector", false};
    }
    return {};
  };
  const auto readOf = [&](const Field& f) {
    std::string read = rule(f.type).read;
    for (size_t at; (at = read.find("s.F")) != std::string::npos;) read.replace(at, 3, std::string("s.") + f.name);
    return read;
  };
  for (const Case& c : cases) {
    // Each setting lives in its own member: the kind's other settings keep theirs.
    const auto expectOthersUntouched = [&](const Field& f) {
      for (const Field& other : c.fields) {
        if (&other != &f) {
          EXPECT_EQ(Eval(readOf(other)), other.fallback) << other.name;
        }
      }
    };
    for (const Field& f : c.fields) {
      SCOPED_TRACE(std::string(c.kind) + "." + f.name);
      const TypeRule r = rule(f.type);
      const std::string read = readOf(f);
      const auto settings = [&](const std::string& value) {
        return std::string("{ ") + c.base + f.name + " = " + value + " }";
      };

      Renew();
      ASSERT_EQ(Add(c.kind, std::string("{ ") + c.base + "}"), "");
      EXPECT_EQ(Eval(read), f.fallback);

      Renew();
      ASSERT_EQ(Add(c.kind, settings(f.created)), "");
      EXPECT_EQ(Eval(read), f.createdRead);
      ASSERT_EQ(Run(std::string("s.") + f.name + " = " + f.written), "");
      EXPECT_EQ(Eval(read), f.writtenRead);
      expectOthersUntouched(f);
      const std::string error = Run(std::string("s.") + f.name + " = " + r.wrong);
      EXPECT_TRUE(ErrorMatches(error, r.fragment));
      EXPECT_EQ(Eval(read), f.writtenRead);

      Renew();
      const std::string created = Add(c.kind, settings(r.wrong));
      if (r.lenientCreation) {
        ASSERT_EQ(created, "");
        EXPECT_EQ(Eval(read), f.fallback);
      } else {
        EXPECT_NE(created, "");
      }
    }
  }
}

TEST_F(StageTest, EveryKindRefusesKeysItDoesNotHave) {
  for (std::string_view kind : Particle::StageKinds()) {
    SCOPED_TRACE(kind);
    const std::string settings = kind == "Sources"               ? "{ Rect:New(0, 0, 2, 2) }"
                                 : kind == "PositionPerspective" ? "{ fovy = 1, aspectRatio = 1, zN = 1, zF = 2 }"
                                                                 : "{}";
    Renew();
    ASSERT_EQ(Add(std::string(kind).c_str(), settings), "");
    EXPECT_TRUE(ErrorMatches(Run("return s.nope"), "Particle stage does not have field 'nope'"));
    EXPECT_TRUE(ErrorMatches(Run("s.nope = 1"), kind == "Sources" ? "Entire stage must be reset"
                                                                   : "Particle stage does not have field 'nope'"));
  }
}

TEST_F(StageTest, WrongValuesAndUnknownKeysAreScriptErrors) {
  struct Case {
    const char* kind;
    const char* settings;
    const char* code;
    const char* fragment;
  };
  const Case cases[] = {
      {"Angle", "{}", "s.min = 'x'", "number expected"},
      {"Angle", "{}", "s.init = true", "Particle stage does not have field 'init'"},
      {"Angle", "{}", "return s.init", "Particle stage does not have field 'init'"},
      {"Color", "{}", "s.base = 5", "QV.Color"},
      {"Force", "{}", "s.vector = 5", "QV.Vector"},
      {"Turbulence", "{}", "s.x = 1", "boolean"},
      {"Sources", "{ Rect:New(0, 0, 2, 2) }", "s.init = true",
       "Entire stage must be reset. You cannot swap out individual sources."},
      {"Sources", "{ Rect:New(0, 0, 2, 2) }", "return s.init", "Particle stage does not have field 'init'"},
      {"Script", "{}", "s.Init = 5", "Init must be set to a function"},
      {"Drag", "{}", "return s.vector", "Particle stage does not have field 'vector'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(Add(c.kind, c.settings), "");
    EXPECT_TRUE(ErrorMatches(Run(c.code), c.fragment));
  }
}

TEST_F(StageTest, CreationErrors) {
  struct Case {
    const char* kind;
    const char* settings;
    const char* fragment;
  };
  const Case cases[] = {
      {"Sources", "{}", "at least one Rect"},
      {"Sources", "{ Rect:New(0, 0, 1, 1), 5 }", "QV.Rect"},
      {"PositionPerspective", "{ fovy = 1, aspectRatio = 1, zN = 1 }",
       "Position perspective stage expects numeric fields fovy, aspectRatio, zN, zF"},
      {"Force", "{ vector = 'down' }", "QV.Vector"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    EXPECT_TRUE(ErrorMatches(Add(c.kind, c.settings), c.fragment));
  }
}

// Assigning a table loads the stage again: absent keys keep their values,
// "init" is not read, the kinds that derive values derive them again.
TEST_F(StageTest, LoadingAgainKeepsAbsentKeysAndDerivesAgain) {
  struct Case {
    const char* kind;
    const char* settings;
    const char* reload;
    const char* fragment;  // of the error; empty when it loads
    std::vector<ValueCase> values;
  };
  const std::vector<Case> cases = {
      {"Angle", "{ min = 1, max = 2 }", "{ max = 5 }", "", {{"s.min", "1"}, {"s.max", "5"}}},
      {"PlaneCollision", "{}", "{ normal = Vector:New(0, 0, 3), elasticity = 5 }", "",
       {{"s.normal.z", "1"}, {"s.elasticity", "1"}, {"s.friction", "0"}}},
      {"Velocity", "{ maxSpeed = 2 }", "{ direction = Vector:New(4, 0, 0) }", "",
       {{"s.direction.x", "1"}, {"s.direction.y", "0"}, {"s.maxSpeed", "2"}}},
      {"Script", "{ Init = print, Emit = type }", "{ Emit = print }", "", {{"s.Init", "nil"}, {"s.Emit == print", "true"}}},
      // The view's numbers are required when the stage is made only.
      {"PositionPerspective", "{ fovy = 1, aspectRatio = 2, zN = 1, zF = 2 }", "{ zF = 3 }", "",
       {{"s.fovy", "1"}, {"s.aspectRatio", "2"}, {"s.zN", "1"}, {"s.zF", "3"}}},
      {"PositionPerspective", "{ fovy = 1, aspectRatio = 2, zN = 1, zF = 2 }", "{ min = Vector:New(0, 0, 0.5) }", "",
       {{"s.min.z", "0.5"}, {"s.fovy", "1"}, {"s.zN", "1"}, {"s.zF", "2"}}},
      {"Sources", "{ Rect:New(0, 0, 2, 2) }", "{}", "A Sources stage needs at least one Rect", {}},
      // A table with a wrong value changes nothing, not even what it gives before it.
      {"Velocity", "{ minSpeed = 1 }", "{ minSpeed = 3, maxSpeed = 4, direction = 5 }", "QV.Vector",
       {{"s.minSpeed", "1"}, {"s.maxSpeed", "0"}}},
      {"Color", "{ min = 0.5 }", "{ min = 0.25, base = 'red' }", "QV.Color", {{"s.min", "0.5"}}},
      {"PositionPerspective", "{ fovy = 1, aspectRatio = 1, zN = 1, zF = 2, min = Vector:New(1, 1, 1) }",
       "{ zF = 3, min = 5 }", "QV.Vector", {{"s.min.x", "1"}, {"s.zF", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Renew();
    ASSERT_EQ(Add(c.kind, c.settings), "");
    EXPECT_TRUE(ErrorMatches(Reload(c.reload), c.fragment));
    for (const ValueCase& value : c.values) EXPECT_EQ(Eval(value.expression), value.expected) << value.expression;
  }
}

TEST_F(StageTest, LoadingAgainReadsNoInit) {
  ASSERT_EQ(Add("Scale", "{ min = 3, max = 3 }"), "");
  ASSERT_EQ(Reload("{ init = true, min = 4, max = 4 }"), "");
  EXPECT_EQ(emitter->Floats("scale")[0], 0.0f);
  emitter->Emit(1);
  EXPECT_EQ(emitter->Floats("scale")[0], 4.0f);
}

TEST_F(StageTest, AHandleOfAGoneStageRefusesWithoutTouchingIt) {
  ASSERT_EQ(Add("Drag", "{}"), "");
  LiveRegistry::Remove(added.back());
  added.pop_back();
  EXPECT_TRUE(ErrorMatches(Run("return s.factor"), "Particle stage is gone"));
  EXPECT_TRUE(ErrorMatches(Run("s.factor = 1"), "Particle stage is gone"));
}

TEST_F(StageTest, InitStagesWriteEverySlotOnceAndEmittedOnesOnlyNewParticles) {
  ASSERT_EQ(Add("Scale", "{ init = true, min = 3, max = 3 }"), "");
  const float* scale = emitter->Floats("scale");
  EXPECT_EQ(scale[0], 3.0f);
  EXPECT_EQ(scale[1023], 3.0f);
  ASSERT_EQ(Add("Angle", "{ min = 0.5, max = 0.5 }", "a"), "");
  const float* angle = emitter->Floats("angle");
  EXPECT_EQ(angle[0], 0.0f);
  emitter->Emit(2);
  EXPECT_EQ(angle[0], 0.5f);
  EXPECT_EQ(angle[1], 0.5f);
  EXPECT_EQ(angle[2], 0.0f);
}

TEST_F(StageTest, ColorScalesTheChannelsAndKeepsTheBaseAlpha) {
  struct Case {
    const char* settings;
    uint32_t expected;
  };
  const Case cases[] = {
      {"{ base = Color:New(128, 255, 255, 255) }", 0x80FEFEFEu},  // 255 * 255 >> 8 = 254
      {"{ base = Color:New(77, 255, 100, 10), min = 0, max = 0 }", 0x4D000000u},
      {"{ base = Color:New(255, 200, 100, 0), min = 0.5, max = 0.5 }", 0xFF633100u},
  };
  for (const Case& c : cases) {
    Renew();
    ASSERT_EQ(Add("Color", c.settings), "");
    emitter->Emit(1);
    EXPECT_EQ(emitter->Colors("color")[0], c.expected) << c.settings;
  }
}

// Brightnesses and alphas far beyond 0 .. 1, and settings that are no
// numbers, give defined colours: a brightness or alpha beyond the int range
// counts as the int's end (so a huge one is as full as 1), a fade whose
// position is no number leaves the colour as it was.
TEST_F(StageTest, SettingsFarOutsideTheirRangeGiveDefinedColours) {
  struct Case {
    const char* kind;
    const char* settings;
    uint32_t expected;  // the first particle's colour after its emission and one step
  };
  const Case cases[] = {
      {"Color", "{ base = Color:New(255, 200, 100, 0), min = 1e30, max = 1e30 }", 0xFFFFFF00u},
      {"Color", "{ base = Color:New(255, 200, 100, 0), min = -1e30, max = 0/0 }", 0xFF000000u},
      {"Path", "{ alpha = 1e30 }", 0xFFFFFFFFu},
      {"Path", "{ alpha = -1e30 }", 0x00FFFFFFu},
      {"Fade", "{ duration = 0/0 }", 0xFFFFFFFFu},
      {"Fade", "{ start = 0/0 }", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.settings);
    Renew();
    ASSERT_EQ(Add(c.kind, c.settings), "");
    emitter->Emit(1);
    emitter->Simulate(kOneStep);
    EXPECT_EQ(emitter->Colors("color")[0], c.expected);
  }
}

TEST_F(StageTest, FadeLeavesYoungParticlesAndFadesTheSecondHalf) {
  ASSERT_EQ(Add("Fade", "{ start = 0.5, duration = 0.5, alpha1 = 255, alpha2 = 0 }"), "");
  emitter->Emit(1);
  uint32_t* color = emitter->Colors("color");
  std::vector<uint32_t> alphas;
  for (int step = 0; step < 30; ++step) {
    emitter->Simulate(kOneStep);
    alphas.push_back(color[0] >> 24);
  }
  EXPECT_EQ(alphas[10], 255u);  // life 11/30: untouched
  EXPECT_EQ(alphas[14], 255u);  // life 0.5: x = 0
  EXPECT_LT(alphas[22], 255u);
  EXPECT_GT(alphas[22], 0u);
  EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend()));
}

TEST_F(StageTest, PathSpreadsAnEmissionFromItsOldToItsNewEnd) {
  ASSERT_EQ(Add("Path", "{ position = Vector:New(0, 0, 0) }"), "");
  ASSERT_EQ(Run("s.position = Vector:New(40, 8, 0)"), "");
  emitter->Emit(4);
  const float* pX = emitter->Floats("pX");
  EXPECT_EQ(std::vector<float>(pX, pX + 4), (std::vector<float>{10, 20, 30, 40}));
  // One particle goes to the end; two alphas of 1.0 give 254.
  emitter->Emit(1);
  EXPECT_EQ(pX[4], 40.0f);
  EXPECT_EQ(emitter->Colors("color")[4] >> 24, 254u);
}

// Creating and loading set both ends of a path; each write moves its old end
// to the start, so the next emission spreads over the change.
TEST_F(StageTest, PathWritesSpreadTheNextEmissionFromTheOldValue) {
  struct Case {
    const char* settings;
    const char* write;
    const char* field;  // "alpha": the colour's alpha byte
    std::vector<float> expected;  // of two particles emitted after the write
  };
  const std::vector<Case> cases = {
      {"{ position = Vector:New(8, 0, 0) }", "", "pX", {8, 8}},
      {"{ scale = 2 }", "", "scale", {2, 2}},
      {"{ scale = 2 }", "s.scale = 4", "scale", {3, 4}},
      {"{ scale = 2 }", "s.scale = 4; s.scale = 6", "scale", {5, 6}},
      {"{ alpha = 0 }", "s.alpha = 1", "alpha", {126, 254}},
      {"{ alpha = 0.5 }", "", "alpha", {126, 126}},
      // Ends far beyond 1: the low byte of the sum worked out in full.
      {"{ alpha = 1e6 }", "", "alpha", {194, 194}},
      {"{ alpha = -1e6 }", "", "alpha", {61, 61}},
      {"{ alpha = 0 }", "s.alpha = 1e6", "alpha", {226, 194}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " " + c.write);
    Renew();
    ASSERT_EQ(Add("Path", c.settings), "");
    ASSERT_EQ(Run(c.write), "");
    emitter->Emit(2);
    std::vector<float> got;
    for (int i = 0; i < 2; ++i)
      got.push_back(std::string_view(c.field) == "alpha" ? static_cast<float>(emitter->Colors("color")[i] >> 24)
                                                          : emitter->Floats(c.field)[i]);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(StageTest, PlaneCollisionPutsParticlesBackAndBouncesThem) {
  ASSERT_EQ(Add("PlaneCollision", "{ position = Vector:New(0, -1, 0), elasticity = 0.5 }"), "");
  emitter->Emit(1);
  emitter->Floats("vY")[0] = -3;
  emitter->Simulate(kOneStep);  // moves to -3: below the plane
  emitter->Simulate(kOneStep);  // put back to -1, bounces at 1.5, then moves up
  EXPECT_FLOAT_EQ(emitter->Floats("pY")[0], 0.5f);
  EXPECT_FLOAT_EQ(emitter->Floats("vY")[0], 1.5f);
}

TEST_F(StageTest, VelocityWithoutVarianceFliesAlongTheDirection) {
  ASSERT_EQ(Add("Velocity", "{ direction = Vector:New(0, 0, -2), minSpeed = 30, maxSpeed = 30 }"), "");
  emitter->Emit(1);
  EXPECT_NEAR(emitter->Floats("vZ")[0], -1.0f, 1e-6);
  EXPECT_NEAR(emitter->Floats("vX")[0], 0.0f, 1e-6);
  EXPECT_NEAR(emitter->Floats("vY")[0], 0.0f, 1e-6);
}

TEST_F(StageTest, VelocityDerivesItsAnglesAgainAfterAWrite) {
  ASSERT_EQ(Add("Velocity", "{ direction = Vector:New(0, 0, 1), minSpeed = 30, maxSpeed = 30 }"), "");
  ASSERT_EQ(Run("s.direction = Vector:New(2, 0, 0)"), "");
  emitter->Emit(1);
  EXPECT_NEAR(emitter->Floats("vX")[0], 1.0f, 1e-6);
  EXPECT_NEAR(emitter->Floats("vZ")[0], 0.0f, 1e-6);
}

// A box without depth puts every particle at its near corner, which the
// box's x and y place: writing them moves the corner, and so does a re-load,
// which keeps the view's numbers it does not give.
TEST_F(StageTest, PositionPerspectiveDerivesItsBoxAgainAfterAWriteOrAReload) {
  ASSERT_EQ(Add("PositionPerspective", "{ fovy = math.pi / 2, aspectRatio = 1, zN = 1, zF = 3,"
                                       " min = Vector:New(0, 0, 0.5), max = Vector:New(0, 0, 0.5) }"),
            "");
  emitter->Emit(1);
  EXPECT_NEAR(emitter->Floats("pX")[0], 0.0f, 1e-5);
  ASSERT_EQ(Run("s.min = Vector:New(0.5, 0.25, 0.5); s.max = Vector:New(0.5, 0.25, 0.5)"), "");
  emitter->Emit(1);
  EXPECT_NEAR(emitter->Floats("pX")[1], 1.0f, 1e-5);
  EXPECT_NEAR(emitter->Floats("pY")[1], 0.5f, 1e-5);
  ASSERT_EQ(Reload("{ min = Vector:New(1, 0.5, 0.5), max = Vector:New(1, 0.5, 0.5) }"), "");
  emitter->Emit(1);
  EXPECT_NEAR(emitter->Floats("pX")[2], 2.0f, 1e-5);
  EXPECT_NEAR(emitter->Floats("pY")[2], 1.0f, 1e-5);
}

TEST_F(StageTest, SourcesPickTheirRectanglesTextureCoordinatesAndSize) {
  ASSERT_EQ(Add("Sources", "{ Rect:New(16, 8, 48, 24) }"), "");
  emitter->Emit(1);
  EXPECT_EQ(emitter->Floats("lU")[0], 0.25f);
  EXPECT_EQ(emitter->Floats("rU")[0], 0.75f);
  EXPECT_EQ(emitter->Floats("tV")[0], 0.25f);
  EXPECT_EQ(emitter->Floats("bV")[0], 0.75f);
  EXPECT_EQ(emitter->Matrices("sizeMat")[0].m[0][0], 32.0f);
  EXPECT_EQ(emitter->Matrices("sizeMat")[0].m[1][1], 16.0f);
}

TEST_F(StageTest, ScriptStagesRunInitOverEverySlotAndEmitOnNewParticles) {
  ASSERT_EQ(Run("inits = 0\n"
                "function particleInit(i) inits = inits + 1\n"
                "  return Vector:New(i, 0, 0), Vector:New(0, 0, 0), 0, 1, Color:New(255, 255, 255, 255), Rect:New(0, 0, 64, 32) end\n"
                "function particleEmit(i)\n"
                "  return Vector:New(1, 2, 3), Vector:New(30, 60, 0), 0.5, 2, Color:New(9, 1, 2, 3), Rect:New(0, 0, 32, 32) end"),
            "");
  ASSERT_EQ(Add("Script", "{ Init = particleInit, Emit = particleEmit }"), "");
  EXPECT_EQ(Eval("inits"), "1024");
  EXPECT_EQ(emitter->Floats("pX")[1000], 1000.0f);
  emitter->Emit(1);
  EXPECT_EQ(emitter->Floats("pY")[0], 2.0f);
  EXPECT_FLOAT_EQ(emitter->Floats("vY")[0], 2.0f);
  EXPECT_EQ(emitter->Floats("scale")[0], 2.0f);
  EXPECT_EQ(emitter->Colors("color")[0], 0x09010203u);
  EXPECT_EQ(emitter->Floats("rU")[0], 0.5f);
  EXPECT_EQ(emitter->Floats("pX")[1], 1.0f);  // not emitted: Init's value stays
}

TEST_F(StageTest, AFailingScriptStageIsFatal) {
  struct Case {
    const char* emit;
    const char* fragment;
  };
  const Case cases[] = {
      {"function(i) error('no sparks') end", "no sparks"},
      {"function(i) return 5 end", "QV.Vector"},
      {"function(i) return Vector:New(0, 0, 0), Vector:New(0, 0, 0), 'x' end", "number expected"},
      // A rectangle whose width is beyond 32 bits: no particle can be drawn from it.
      {"function(i) return Vector:New(0, 0, 0), Vector:New(0, 0, 0), 0, 1, Color:New(255, 255, 255, 255), "
       "Rect:New(-2000000000, 0, 2000000000, 10) end",
       "Emit's Rect (-2000000000,0,2000000000,10): edges, width and height must lie between -1000000 and 1000000"},
  };
  for (const Case& c : cases) {
    Renew();
    ASSERT_EQ(Add("Script", std::string("{ Emit = ") + c.emit + " }"), "");
    EXPECT_FATAL(emitter->Emit(1), "Lua call", "Error while calling Lua particle stage: ");
    EXPECT_FATAL(emitter->Emit(1), "Lua call", c.fragment);
  }
}

}  // namespace
