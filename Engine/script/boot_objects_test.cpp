/*
 * Runs small Lua scripts against WindowInit, EnvInit, FontsInit and BootInit and reads back
 * through their C++ getters what was stored. The fixture registers all four under one state key
 * and then makes the state that receives them. The test of each object starts with accepted calls,
 * goes on to a list of bad calls whose error text must contain a given fragment, and ends by
 * checking what those failures left behind. A separate test covers what the objects share: strict
 * field access, the check of argument 1 and the single exposure.
 */
#include <gtest/gtest.h>


#include "fatal_trap.h"
#include "lua_script.h"
#include "script/boot_init.h"
#include "script/env_init.h"
#include "script/fonts_init.h"
#include "script/script_state.h"
#include "script/window_init.h"

namespace {

// The boot objects of one boot script, and a state made for it.
class BootObjectsTest : public ::testing::Test {
 protected:
  FatalTrap trap;
  Lua::WindowInit window{"Boot_SC"};
  Lua::EnvInit env{"Boot_SC"};
  Lua::FontsInit fonts{"Boot_SC"};
  Lua::BootInit boot{"Boot_SC"};
  // Comes last so that the four objects above are already registered when the state is made, as
  // members are built in declaration order.
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Boot_SC")};

  // Every script of a test runs in this one state and on the same four objects, so what an earlier
  // call stored is still there for later ones. The order of the calls in a test therefore matters.
  std::string Run(const std::string& code) { return RunLua(state.L, code); }
};

// Runs each case's code in a fresh state; it must fail with the fragment.
struct ErrorCase {
  const char* code;
  const char* fragment;
};

// Needs the fixture's Run, so it works only inside its tests. A script that succeeds gives an
// empty error text, in which no fragment is found, so an unexpected success fails the check too.
// The do/while makes the macro one statement, usable as the body of a for loop without braces.
#define EXPECT_SCRIPT_ERROR(code, fragment)                                        \
  do {                                                                             \
    std::string error_ = Run(code);                                                \
    EXPECT_NE(error_.find(fragment), std::string::npos) << code << "\n  gave: " << error_; \
  } while (0)

TEST_F(BootObjectsTest, ObjectsAreStrictAndExposedOnceIntoTheirKindOfState) {
  EXPECT_EQ(EvalLua(state.L, "getmetatable(WindowInit) .. getmetatable(EnvInit) .. getmetatable(FontsInit) .. "
                             "getmetatable(BootInit)"),
            "QV.WindowInitQV.EnvInitQV.FontsInitQV.BootInit");
  EXPECT_SCRIPT_ERROR("WindowInit:Destroy()", "QV.WindowInit does not have field 'Destroy'");
  // The message depends on the type of the key: a string is quoted, a number stands bare (2, 1.5),
  // and a boolean is not shown at all.
  EXPECT_SCRIPT_ERROR("local x = BootInit[2]", "QV.BootInit does not have field 2");
  EXPECT_SCRIPT_ERROR("local x = EnvInit[1.5]", "QV.EnvInit does not have field 1.5");
  EXPECT_SCRIPT_ERROR("local x = FontsInit[true]", "QV.FontsInit does not have field requested");
  // Called without self (dot instead of colon).
  EXPECT_SCRIPT_ERROR("WindowInit.Create{title = 'x'}", "QV.WindowInit expected, got table");
  // Both objects are userdata, so the type alone would let this through; it is the metatable that
  // tells them apart.
  EXPECT_SCRIPT_ERROR("EnvInit.Create(FontsInit, {})", "QV.EnvInit expected, got userdata");

  ScopedLuaState second(Lua::State::CreateAndInit(false, "Boot_SC"));
  EXPECT_EQ(EvalLua(second.L, "type(WindowInit)"), "nil");

  // The fixture's WindowInit has already been exposed, so a new one is registered for "Boot_SC".
  // That "BOOT_SC" still does not receive it shows that state keys are compared with their case.
  Lua::WindowInit other("Boot_SC");
  ScopedLuaState otherCase(Lua::State::CreateAndInit(false, "BOOT_SC"));
  EXPECT_EQ(EvalLua(otherCase.L, "type(WindowInit)"), "nil");
}

TEST_F(BootObjectsTest, WindowInit) {
  EXPECT_EQ(window.Title(), "");
  ASSERT_EQ(Run("WindowInit:Create{title = 'The Demo'}"), "");
  EXPECT_EQ(window.Title(), "The Demo");

  // The title must be a real string: 12 is refused although Lua itself converts numbers to
  // strings. A missing argument and one that is not a table give the same message as a missing
  // field.
  const ErrorCase errors[] = {
      {"WindowInit:Create{title = 12}", "Input table must have a 'title' field"},
      {"WindowInit:Create{}", "Input table must have a 'title' field"},
      {"WindowInit:Create()", "Input table must have a 'title' field"},
      {"WindowInit:Create('title')", "Input table must have a 'title' field"},
  };
  for (const ErrorCase& c : errors) EXPECT_SCRIPT_ERROR(c.code, c.fragment);
  EXPECT_EQ(window.Title(), "The Demo");
}

TEST_F(BootObjectsTest, EnvInit) {
  ASSERT_EQ(Run("EnvInit:Create{main = {fullName = 'Main Street', sceneName = 'Street_SC'}, "
                "Attic = {fullName = 'The Attic'}}"),
            "");
  // A reference to the object's own map, not a copy, so the check after the error cases sees the
  // map as those calls left it.
  const auto& envs = env.Environments();
  ASSERT_EQ(envs.size(), 2u);
  EXPECT_EQ(envs.at("MAIN").fullName, "Main Street");
  EXPECT_EQ(envs.at("MAIN").sceneName, "Street_SC");
  EXPECT_EQ(envs.at("ATTIC").fullName, "The Attic");
  EXPECT_EQ(envs.at("ATTIC").sceneName, "");

  // The first case fails because 'Main' folds to MAIN, which the accepted call stored from 'main':
  // repeats are found across calls as well as within one. In the numbered case the key is 1, and a
  // number is not taken as a name.
  const ErrorCase errors[] = {
      {"EnvInit:Create{Main = {fullName = 'again'}}", "Env MAIN specified twice"},
      {"EnvInit:Create{x = {sceneName = 'S'}}", "Environments must specify the 'fullName' field"},
      {"EnvInit:Create{y = {fullName = 5}}", "Environments must specify the 'fullName' field"},
      {"EnvInit:Create{z = 'Zed'}", "Environments must specify the 'fullName' field"},
      {"EnvInit:Create{{fullName = 'numbered'}}", "string expected, got number"},
      {"EnvInit:Create()", "table expected, got no value"},
  };
  for (const ErrorCase& c : errors) EXPECT_SCRIPT_ERROR(c.code, c.fragment);
  EXPECT_EQ(envs.at("MAIN").fullName, "Main Street");
}

TEST_F(BootObjectsTest, FontsInit) {
  // Number 7 is given in two calls, and the second entry replaces the first as a whole, while
  // number 1 stays. Weights ignore case, so 'BOLD' gives 700. The file names of both CustomFonts
  // calls are joined in call order.
  ASSERT_EQ(Run(R"(
    FontsInit:Create{
      [1] = {qvName = 'Body', winName = 'DejaVu Sans', size = 12, weight = 'normal', scale = true},
      [7] = {qvName = 'Title', winName = 'DejaVu Serif', size = 30.9, weight = 'Bold', scale = false},
    }
    FontsInit:Create{[7] = {qvName = 'Heading', winName = 'DejaVu Serif', size = 24, weight = 'BOLD', scale = false}}
    FontsInit:CustomFonts{'demo.ttf', 'extra.otf'}
    FontsInit:CustomFonts{'third.ttf'}
  )"), "");
  const FontsInitTable& table = fonts.Fonts();
  ASSERT_EQ(table.size(), 2u);
  const FontsInitEntry& body = table.at(1);
  EXPECT_EQ(body.qvName, "Body");
  EXPECT_EQ(body.winName, "DejaVu Sans");
  EXPECT_EQ(body.size, 12);
  EXPECT_EQ(body.weight, 400);
  EXPECT_TRUE(body.scale);
  EXPECT_EQ(table.at(7).qvName, "Heading");  // replaced
  EXPECT_EQ(table.at(7).weight, 700);
  EXPECT_EQ(table.at(7).size, 24);
  EXPECT_EQ(fonts.CustomFonts(), (std::vector<std::string>{"demo.ttf", "extra.otf", "third.ttf"}));

  const char* entry = "qvName = 'Q', winName = 'W', size = 10, weight = 'normal', scale = true";
  // Repeats one field after a complete valid entry. The later value is the one the Lua table ends
  // up with, so each case is wrong in exactly that field; with nil the field is gone.
  auto with = [&](const std::string& change) { return "FontsInit:Create{[3] = {" + std::string(entry) + ", " + change + "}}"; };
  const struct {
    std::string code;
    const char* fragment;
  } errors[] = {
      {"FontsInit:Create(5)", "Expected parameter to be a table"},
      {"FontsInit:Create()", "Expected parameter to be a table"},
      {"FontsInit:CustomFonts('demo.ttf')", "Expected parameter to be a table"},
      {"FontsInit:CustomFonts{'a.ttf', 3}", "string expected, got number"},
      {"FontsInit:Create{x = {" + std::string(entry) + "}}", "number expected, got string"},
      {with("weight = 'heavy'"), "Font weight must be normal or bold"},
      {with("weight = 700"), "string expected, got number"},
      {with("qvName = nil"), "string expected, got nil"},
      {with("winName = false"), "string expected, got boolean"},
      {with("size = 'big'"), "number expected, got string"},
      {with("scale = 1"), "boolean expected, got number"},
  };
  for (const auto& c : errors) EXPECT_SCRIPT_ERROR(c.code, c.fragment);
  // All the entries made by with() use number 3, so its absence shows that each was refused before
  // being stored.
  EXPECT_EQ(fonts.Fonts().count(3), 0u);
  EXPECT_EQ(fonts.CustomFonts().size(), 4u);  // 'a.ttf' went in before the bad value
}

TEST_F(BootObjectsTest, BootInit) {
  // The defaults that hold before any script has called Create.
  EXPECT_EQ(boot.DiagFontNum(), 2);
  EXPECT_EQ(boot.DiagFontColor(), 3);
  ASSERT_EQ(Run("BootInit:Create{textFiles = {'Text_A', 'Text_B'}, includeFiles = {'Inc'}, "
                "playerTimeScale = 2.5, diagFontNum = 4.7}"),
            "");
  EXPECT_EQ(boot.TextFiles(), (std::vector<std::string>{"Text_A", "Text_B"}));
  EXPECT_EQ(boot.IncludeFiles(), (std::vector<std::string>{"Inc"}));
  EXPECT_DOUBLE_EQ(boot.PlayerTimeScale(), 2.5);
  // 4.7 loses its fraction. The colour was not given, which is allowed, and keeps its default.
  EXPECT_EQ(boot.DiagFontNum(), 4);
  EXPECT_EQ(boot.DiagFontColor(), 3);

  // The empty lists remove nothing: the size check at the end still expects the two text files of
  // the first call. The font number, in contrast, is overwritten with 1.
  ASSERT_EQ(Run("BootInit:Create{textFiles = {}, includeFiles = {}, playerTimeScale = 1, diagFontNum = 1, "
                "diagFontColor = 9}"),
            "");
  EXPECT_EQ(boot.DiagFontColor(), 9);

  const std::string lists = "textFiles = {}, includeFiles = {}, ";
  // Several cases leave out more than one field, and the expected message names the first one
  // missing in the order textFiles, includeFiles, playerTimeScale, diagFontNum. The time scale '1'
  // is refused because a numeric string does not count as a number.
  const struct {
    std::string code;
    const char* fragment;
  } errors[] = {
      {"BootInit:Create{includeFiles = {}, playerTimeScale = 1, diagFontNum = 1}", "Field 'textFiles' must be specified"},
      {"BootInit:Create{textFiles = 'Text_A'}", "Expected table at field textFiles"},
      {"BootInit:Create{textFiles = {'A', 7}}", "string expected, got number"},
      {"BootInit:Create{textFiles = {}, playerTimeScale = 1, diagFontNum = 1}", "Field 'includeFiles' must be specified"},
      {"BootInit:Create{textFiles = {}, includeFiles = 3}", "Expected table at field includeFiles"},
      {"BootInit:Create{" + lists + "diagFontNum = 1}", "Field 'playerTimeScale' must be specified"},
      {"BootInit:Create{" + lists + "playerTimeScale = '1', diagFontNum = 1}", "Field 'playerTimeScale' must be specified"},
      {"BootInit:Create{" + lists + "playerTimeScale = 1}", "Field 'diagFontNum' must be specified"},
      {"BootInit:Create()", "table expected, got no value"},
  };
  for (const auto& c : errors) EXPECT_SCRIPT_ERROR(c.code, c.fragment);
  // A rejected table changes nothing.
  EXPECT_EQ(boot.TextFiles().size(), 2u);
  EXPECT_EQ(boot.DiagFontNum(), 1);
}

}  // namespace
