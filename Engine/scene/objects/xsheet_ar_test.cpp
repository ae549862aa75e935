// Movie sheets in a running scene: the layer movies follow the sheet's
// frames at its rate, the layers are drawn in order, the object pauses at the
// end, a new sheet waits for Reset, and unreadable sheets stop the program.
#include "scene/objects/xsheet_ar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing_scene_fixture.h"
#include "render/bink_movie.h"

namespace {

using platform::gfx::recording::SpriteDrawn;

cifpack::PackedFile SheetFile(const std::string& name, const std::string& bytes) {
  cifpack::PackedFile file;
  file.name = name;
  file.data = bytes;
  return file;
}

// Two layers over 10-frame movies: layer 1 shows sheet frame f as movie
// frame f % 10, layer 2 as 9 - f % 10.
Xsheet Waves(int32_t frames, uint32_t rate, const std::string& second = "BOAT") {
  Xsheet sheet;
  sheet.frameCount = frames;
  sheet.layerCount = 2;
  sheet.names = {"SEA", second, "", ""};
  sheet.rects = {platform::IntRect{0, 0, 32, 16}, platform::IntRect{100, 50, 132, 66}, {}, {}};
  sheet.rate = rate;
  for (int32_t f = 0; f < frames; ++f)
    sheet.entries.insert(sheet.entries.end(), {f % 10, 9 - f % 10, 0, 0, 0, 0});
  return sheet;
}

class XsheetTest : public DrawingSceneFixture {
 protected:
  XsheetTest() {
    for (const char* movie : {"SEA", "BOAT", "GULL"}) MakeMovie(movie, movie_testing::MovieSpec{});
    Xsheet bad = Waves(4, 24);
    bad.rate = 0;
    Xsheet still = Waves(12, 24);
    still.layerCount = 0;
    still.names = {};
    Pack({SheetFile("WAVES.XSH", WriteXsheet(Waves(48, 24))), SheetFile("GULLS.XSH", WriteXsheet(Waves(4, 24, "GULL"))),
          SheetFile("BAD.XSH", WriteXsheet(bad)), SheetFile("SHORT.XSH", WriteXsheet(Waves(4, 24)).substr(0, 250)),
          SheetFile("STILL.XSH", WriteXsheet(still)), SheetFile("PADDED.XSH", WriteXsheet(Waves(4, 24)) + "padding")});
  }

  void Start(const std::string& code) {
    StartScene("calls = {} function note(what) calls[#calls + 1] = what end\n" + code);
    Frame(0.25);  // 0.016: the first step is short
  }
  XsheetAR& Sheet(const std::string& global) {
    lua_State* L = State();
    lua_getglobal(L, global.c_str());
    auto* object = dynamic_cast<XsheetAR*>(AR::FromHandle(L, -1));
    lua_pop(L, 1);
    if (!object) throw std::runtime_error(global + " is no xsheet object");
    return *object;
  }
  // The frames the two layer movies show, "sea boat".
  std::string Layers(const std::string& global) {
    const XsheetAR& sheet = Sheet(global);
    return std::to_string(sheet.Layer(0)->GetCurrentFrame()) + " " +
           std::to_string(sheet.Layer(1)->GetCurrentFrame());
  }
  std::string Field(const std::string& expression) { return Eval("MainStream", expression); }
};

TEST_F(XsheetTest, LayersFollowTheSheetAtItsRateAndTheObjectPausesAtTheEnd) {
  Start("w = AR:Xsheet{ xsheet = 'waves.xsh', OnPause = function() note('pause') end }");
  EXPECT_EQ(Field("w.lastFrame"), "46");
  EXPECT_EQ(Layers("w"), "0 9");
  Frame(0.484);  // half a second: sheet frame 12
  EXPECT_EQ(Field("w.frame"), "12");
  EXPECT_EQ(Layers("w"), "2 7");
  Frame(1.49);  // 1.99 s
  EXPECT_EQ(Field("table.concat(calls)"), "");
  EXPECT_EQ(Field("w.paused"), "false");
  Frame(0.02);
  EXPECT_EQ(Field("table.concat(calls)"), "pause");
  EXPECT_EQ(Field("w.paused"), "true");
  EXPECT_EQ(Layers("w"), "7 2") << "the last sheet frame, 47";
  Frame(1.0);
  EXPECT_EQ(Field("table.concat(calls)"), "pause");
}

TEST_F(XsheetTest, TheLayersAreDrawnInOrderAtTheirRectangles) {
  Start("w = AR:Xsheet{ xsheet = 'waves.xsh' }");
  const std::vector<SpriteDrawn> draws = DrawCalls<SpriteDrawn>();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].position.x, 0.0f);
  EXPECT_EQ(draws[1].position.x, 100.0f);
  EXPECT_EQ(draws[1].position.y, 50.0f);
  EXPECT_EQ(draws[1].source, (platform::IntRect{0, 0, 32, 16}));
}

TEST_F(XsheetTest, SettingTheFrameShowsThatSheetFrame) {
  Start("w = AR:Xsheet{ xsheet = 'waves.xsh' }");
  EXPECT_EQ(Run("MainStream", "w.frame = 33"), "");
  EXPECT_EQ(Layers("w"), "3 6");
  EXPECT_EQ(Run("MainStream", "w.frame = 99"), "");
  EXPECT_EQ(Layers("w"), "7 2") << "kept to the last sheet frame";
}

TEST_F(XsheetTest, ANewSheetAfterTheFirstRunWaitsForReset) {
  Start("w = AR:Xsheet{ xsheet = 'waves.xsh' }");
  Frame(0.484);
  EXPECT_EQ(Run("MainStream", "w.xsheet = 'gulls.xsh'"), "");
  EXPECT_EQ(Field("w.xsheet"), "gulls.xsh");
  EXPECT_EQ(Sheet("w").Sheet()->frameCount, 48);
  EXPECT_EQ(Run("MainStream", "w:Reset()"), "");
  EXPECT_EQ(Sheet("w").Sheet()->frameCount, 4);
  EXPECT_EQ(Sheet("w").Layer(1)->GetName(), "GULL");
  EXPECT_EQ(Field("w.frame .. ' ' .. w.lastFrame"), "0 2");
  // The movie of the layer that went is given back.
  EXPECT_EQ(movies.GetUseCount(Sheet("w").Layer(0)), 1u);
}

TEST_F(XsheetTest, ASheetWithoutLayersKeepsTimeAndDrawsNothing) {
  Start("w = AR:Xsheet{ xsheet = 'still.xsh', OnPause = function() note('pause') end }");
  EXPECT_TRUE(DrawCalls<SpriteDrawn>().empty());
  EXPECT_EQ(Field("w.lastFrame"), "10");
  Frame(0.49);  // half a second: the end of 12 frames at 24
  EXPECT_EQ(Field("table.concat(calls)"), "pause");
  EXPECT_EQ(Field("w.paused"), "true");
}

TEST_F(XsheetTest, BytesAfterTheLastFrameAreLeftUnread) {
  Start("w = AR:Xsheet{ xsheet = 'padded.xsh' }");
  EXPECT_EQ(Sheet("w").Sheet()->frameCount, 4);
  EXPECT_EQ(Run("MainStream", "w.frame = 3"), "");
  EXPECT_EQ(Layers("w"), "3 6");
}

TEST_F(XsheetTest, ASheetThatCannotBeReadStopsTheProgramWithTheReason) {
  Start("");
  const std::string tree = (temp / "CIFTREE.DAT").string();
  struct Case {
    const char* code;
    std::string message;
    bool fatal;  // else a script error
  };
  const Case cases[] = {
      {"AR:Xsheet{ xsheet = 'bad.xsh' }",
       "Could not open Xsheet file bad.xsh: its frame rate is 0 - file BAD.XSH in " + tree, true},
      {"AR:Xsheet{ xsheet = 'short.xsh' }", "Could not open Xsheet file short.xsh: the file is 250 bytes", true},
      {"AR:Xsheet{ xsheet = 'missing.xsh' }", "Could not open Xsheet file missing.xsh: ", true},
      {"AR:Xsheet{}", "Field xsheet must be a string", false},
      {"AR:Xsheet{ xsheet = 5 }", "Field xsheet must be a string", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Loading happens inside the script's call: the trap's stop reaches the
    // script as a script error, so the trap tells whether the program stopped.
    const size_t fatalsBefore = trap.Raised().size();
    const std::string error = Run("MainStream", c.code);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    if (c.fatal) {
      ASSERT_EQ(trap.Raised().size(), fatalsBefore + 1) << "no fatal error";
      EXPECT_EQ(trap.Raised().back().module, "XsheetAR::EngRunOnce");
      EXPECT_NE(trap.Raised().back().message.find(c.message), std::string::npos) << trap.Raised().back().message;
    } else {
      EXPECT_EQ(trap.Raised().size(), fatalsBefore) << "a script error, not the end of the game";
    }
  }
}

}  // namespace
