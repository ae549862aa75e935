#include "scene/objects/text_ar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/render/renderer.h"
#include "qvui/testing/recording_sprite_backend.h"
#include "scene_fixture.h"

namespace {

using platform::gfx::PrimitiveType;
using platform::gfx::recording::PrimitivesDrawn;
using platform::gfx::recording::RecordingDevice;
using platform::text::fixed::DrawnLine;

// A vertex as compared here: position and colour.
struct Vertex {
  float x, y;
  uint32_t color;
  bool operator==(const Vertex&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Vertex& v) {
  return out << "(" << v.x << ", " << v.y << ", " << std::hex << v.color << std::dec << ")";
}
template <class Vertices>
std::vector<Vertex> Of(const Vertices& vertices) {
  std::vector<Vertex> out;
  for (const platform::gfx::ColoredVertex& v : vertices) out.push_back({v.x, v.y, v.color});
  return out;
}

// Fixed-metrics fonts: font 4 (the default) is 16 high with letters 8 wide
// (bold 9), font 5 is 20 high, font 6 is 16 high and follows the text size.
// Colour set 4 (the default) is white.
class TextTest : public SceneFixture {
 protected:
  TextTest() {
    renderer.AddFont(4, "Body", "Sans", 16, 400, false);
    renderer.AddFont(5, "Tall", "Sans", 20, 400, false);
    renderer.AddFont(6, "Sized", "Sans", 16, 400, true);
    renderer.AddColorSet(4, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    renderer.OnCreateDevice(sprite, nullptr);
    Scene::ContextHost host = MakeHost();
    host.textRenderer = [this] { return &renderer; };
    stack = std::make_unique<Stack>(std::make_unique<Scene::ScriptedContextFactory>(host), &loadSave);
    DeclareEnvironments();
  }
  ~TextTest() override { stack.reset(); }

  // A scene of the Summary and `body`, begun.
  void Start(const std::string& body) {
    WriteScene("s1", "summary = AR:Summary{ env = 'x' }\n" + body);
    Begin("MainStream", "s1");
  }
  TextAR& Text(const std::string& global = "text") {
    lua_State* L = State();
    lua_getglobal(L, global.c_str());
    auto* text = dynamic_cast<TextAR*>(AR::FromHandle(L, -1));
    lua_pop(L, 1);
    if (!text) throw std::runtime_error(global + " is no text object");
    return *text;
  }
  struct Drawing {
    std::vector<PrimitivesDrawn> primitives;
    std::vector<DrawnLine> lines;
  };
  Drawing Draw() {
    device.ClearCalls();
    fonts.drawn.clear();
    stack->RenderAll();
    return {device.CallsOf<PrimitivesDrawn>(), fonts.drawn};
  }
  // The first step of a new object is a short one of its own: after it the
  // object starts again from its offset 0.
  void WarmUp(const std::string& global = "text") {
    Frame(0.5);
    ASSERT_EQ(Run(global + ".yOffset = 0"), "");
  }
  std::string Eval(const std::string& expression) { return SceneFixture::Eval("MainStream", expression); }
  std::string Run(const std::string& code) { return SceneFixture::Run("MainStream", code); }

  platform::text::fixed::FixedFontSystem fonts;
  RecordingDevice device;
  UITesting::DeviceSpriteBackend sprite{device};
  DXRenderer renderer{fonts};
};

TEST_F(TextTest, AScrollUpEndsOnceTheTextHasMovedUpByMoreThanItsHeight) {
  // Five lines of 20 pixels: a block 100 high, moving up at 20 pixels a second.
  Start(R"(
    text = AR:Text{ onScreen = Rect:New(100, 100, 300, 400), text = "a<n>b<n>c<n>d<n>e", useAutotext = false,
                    fontNum = 5, yVelocity = -20, useBackground = true, font = { horzAlign = "left" },
                    OnDone = function(self) doneCalls = (doneCalls or 0) + 1 end })");
  ASSERT_EQ(Text().Font()->GetHeight(), 100);
  WarmUp();
  for (int half = 1; half <= 12; ++half) {
    Frame(0.5);
    const bool done = half >= 11;  // moved up 110 pixels, more than 100
    SCOPED_TRACE("after " + std::to_string(half * 0.5) + " s");
    if (!done) {
      EXPECT_EQ(Eval("text.yOffset"), std::to_string(-10 * half));
    }
    EXPECT_EQ(Eval("text.done"), done ? "true" : "false");
    // The box stays where it is while the text moves; nothing is drawn once done.
    EXPECT_EQ(Draw().primitives.size(), done ? 0u : 2u);
  }
  EXPECT_EQ(Eval("doneCalls"), "1");

  // Reset shows it again at its loaded offset, and it scrolls again.
  ASSERT_EQ(Run("text:Reset()"), "");
  EXPECT_EQ(Eval("tostring(text.done) .. ' ' .. text.yOffset .. ' ' .. text.yVelocity"), "false 0 -20");
  const Drawing again = Draw();
  ASSERT_EQ(again.lines.size(), 5u);
  EXPECT_EQ(again.lines[0].y, 100);
  Frame(0.5);
  EXPECT_EQ(Eval("text.yOffset"), "-10");
}

TEST_F(TextTest, ScrollsDownByVelocityAndEndsBelowItsRectangle) {
  // The rectangle is 50 high; the text moves down 10 pixels a second.
  Start(R"(
    text = AR:Text{ onScreen = Rect:New(0, 100, 200, 150), text = "x", useAutotext = false, yVelocity = 10 }
    still = AR:Text{ onScreen = Rect:New(0, 0, 200, 50), text = "y", useAutotext = false })");
  WarmUp("text");
  Frame(2);
  EXPECT_EQ(Eval("text.yOffset"), "20");
  // Drawn moved down by the offset, the text's own box as the clip.
  std::vector<DrawnLine> lines = Draw().lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "x");
  EXPECT_EQ(lines[0].y, 120);
  Frame(3);
  EXPECT_EQ(Eval("text.done"), "false");  // 50 pixels down: not beyond yet
  Frame(0.5);
  EXPECT_EQ(Eval("text.done"), "true");
  // Without a speed nothing ends.
  EXPECT_EQ(Eval("still.done"), "false");
  // A negative script offset set later moves the text up.
  ASSERT_EQ(Run("still.yOffset = -8"), "");
  lines = Draw().lines;
  ASSERT_EQ(lines.size(), 0u);  // partly above its clip rectangle: not drawn
}

TEST_F(TextTest, RevealNextShowsOneVisibleCharacterAtATimeWithItsTags) {
  Start(R"(
    text = AR:Text{ onScreen = Rect:New(0, 0, 400, 100), text = "a<b>b<u><n>c<n>", useAutotext = false,
                    revealAll = false }
    whole = AR:Text{ onScreen = Rect:New(0, 0, 400, 100), text = "ab", useAutotext = false })");
  EXPECT_EQ(Text().Font()->Text(), "");
  struct Step {
    const char* result;
    const char* shown;
  } steps[] = {
      {"true", "a"},
      {"true", "a<b>b"},
      {"true", "a<b>b<u><n>c"},
      {"true", "a<b>b<u><n>c<n>"},  // tags at the end come in one last step
      {"false", "a<b>b<u><n>c<n>"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Eval("text:RevealNext()"), step.result);
    EXPECT_EQ(Text().Font()->Text(), step.shown);
  }
  // A text shown whole reveals nothing; a new text starts again.
  EXPECT_EQ(Eval("whole:RevealNext()"), "false");
  ASSERT_EQ(Run("text.text = 'xy<b'"), "");
  EXPECT_EQ(Text().Font()->Text(), "");
  EXPECT_EQ(Eval("text:RevealNext()"), "true");
  EXPECT_EQ(Text().Font()->Text(), "x");
  EXPECT_EQ(Eval("text:RevealNext()"), "true");
  EXPECT_EQ(Eval("text:RevealNext()"), "true");  // an unclosed tag runs to the end
  EXPECT_EQ(Text().Font()->Text(), "xy<b");
  EXPECT_EQ(Eval("text:RevealNext()"), "false");
  const std::string error = Run("text.RevealNext(summary)");
  EXPECT_NE(error.find("QV.TextAR expected"), std::string::npos) << error;
}

TEST_F(TextTest, TheBoxFramesTheLaidOutTextAndFollowsItsRectangle) {
  // "Hello " in the regular face (48 pixels), a quarter height on, "world" in
  // bold (45): 97 pixels wide, one line of 16; the box 4 pixels wider on
  // either side, so that no letter touches its frame.
  Start(R"(
    text = AR:Text{ onScreen = Rect:New(100, 50, 400, 300), text = "Hello <b>world", useAutotext = false,
                    useBackground = true, frame = Color:New(0xFF00FF00), font = { horzAlign = "left" } })");
  const uint32_t bg = TextAR::kDefaultBackground, frame = 0xFF00FF00;
  const std::vector<Vertex> box{{96, 49, bg}, {201, 49, bg}, {96, 68, bg}, {201, 68, bg}};
  const std::vector<Vertex> outline{
      {96, 49, frame}, {201, 49, frame}, {201, 68, frame}, {96, 68, frame}, {96, 49, frame}};
  auto expectBox = [](const std::vector<PrimitivesDrawn>& drawn, const std::vector<Vertex>& fill,
                      const std::vector<Vertex>& lines) {
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].type, PrimitiveType::TriangleStrip);
    EXPECT_EQ(drawn[0].primitiveCount, 2);
    EXPECT_EQ(Of(drawn[0].vertices), fill);
    EXPECT_EQ(drawn[1].type, PrimitiveType::LineStrip);
    EXPECT_EQ(drawn[1].primitiveCount, 4);
    EXPECT_EQ(Of(drawn[1].vertices), lines);
  };
  Drawing drawing = Draw();
  expectBox(drawing.primitives, box, outline);
  ASSERT_EQ(drawing.lines.size(), 2u);
  EXPECT_EQ(drawing.lines[0].x, 100);

  // A new rectangle moves the box with its top-left corner; its size still
  // follows the text.
  ASSERT_EQ(Run("text.onScreen = Rect:New(300, 200, 700, 260)"), "");
  auto moved = [](std::vector<Vertex> vertices) {
    for (Vertex& v : vertices) v.x += 200, v.y += 150;
    return vertices;
  };
  expectBox(Draw().primitives, moved(box), moved(outline));
  EXPECT_EQ(Eval("text.onScreen.left"), "300");
  // Reset brings the loaded rectangle back.
  ASSERT_EQ(Run("text:Reset()"), "");
  expectBox(Draw().primitives, box, outline);
}

TEST_F(TextTest, TheBoxGrowsWithEveryRevealedCharacter) {
  Start(R"(
    text = AR:Text{ onScreen = Rect:New(10, 10, 400, 300), text = "ab", useAutotext = false, revealAll = false,
                    useBackground = true, font = { horzAlign = "left" } })");
  const float empty = Text().BoxVertices()[1].x;
  EXPECT_EQ(empty, 14.0f);  // no text: the margins alone
  for (float right : {18.0f, 26.0f}) {  // 8 pixels a letter
    ASSERT_EQ(Eval("text:RevealNext()"), "true");
    EXPECT_EQ(Text().BoxVertices()[1].x, right + 4) << "as far right of the text as the box starts left of it";
    EXPECT_EQ(Text().BoxVertices()[3].y, 10.0f + 16 + 2);
  }
}

TEST_F(TextTest, TheBoxFollowsItsTextWhenTheTextSizeChanges) {
  // Revealed all at once and one letter at a time: once shown, the box
  // grows and shrinks with its letters when the player sets another size.
  Start(R"(
    local function Boxed(revealAll)
      return AR:Text{ onScreen = Rect:New(10, 10, 400, 300), text = "ab<n>c", useAutotext = false, fontNum = 6,
                      useBackground = true, font = { horzAlign = "left" }, revealAll = revealAll }
    end
    all, each = Boxed(true), Boxed(false))");
  while (Eval("each:RevealNext()") == "true") {
  }
  struct Case {
    float scale;
    int32_t letterHeight;
  } cases[] = {{1.0f, 16}, {1.5f, 24}, {1.25f, 20}, {1.0f, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    renderer.SetFontSize(c.scale, "");
    Frame(0.1);
    for (const char* text : {"all", "each"}) {
      SCOPED_TRACE(text);
      // Two lines, the first two letters wide; letters half as wide as high.
      EXPECT_EQ(Text(text).BoxVertices()[1].x, 10.0f + c.letterHeight + TextAR::kPadRight);
      EXPECT_EQ(Text(text).BoxVertices()[3].y, 10.0f + 2 * c.letterHeight + TextAR::kPadBottom);
    }
  }
}

TEST_F(TextTest, AWiderRectangleKeepsTheLineBreaksOfTheLoadTimeWidth) {
  Start(R"(
    text = AR:Text{ onScreen = Rect:New(0, 0, 40, 300), text = "aaaa bbbb", useAutotext = false,
                    font = { horzAlign = "left", wrap = true } })");
  EXPECT_EQ(Text().Font()->GetHeight(), 32);
  ASSERT_EQ(Run("text.onScreen = Rect:New(0, 0, 400, 300)"), "");
  EXPECT_EQ(Text().Font()->GetHeight(), 32);
}

TEST_F(TextTest, TextsComeFromAutotextKeys) {
  autotext["TITLE"] = "The <b>Lantern";
  Start(R"(
    title = AR:Text{ onScreen = Rect:New(0, 0, 400, 100), text = "TITLE" }
    missing = AR:Text{ onScreen = Rect:New(0, 0, 400, 100), text = "NO_SUCH_KEY" }
    empty = AR:Text{ onScreen = Rect:New(0, 0, 400, 100), text = "" }
    plain = AR:Text{ onScreen = Rect:New(0, 0, 400, 100), text = "TITLE", useAutotext = false })");
  EXPECT_EQ(Eval("title.text"), "The <b>Lantern");
  EXPECT_EQ(Eval("missing.text"), "Missing text: NO_SUCH_KEY");
  EXPECT_EQ(Eval("empty.text"), "");
  EXPECT_EQ(Eval("plain.text"), "TITLE");
  EXPECT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
  EXPECT_NE(warnings.All().find("Missing text: NO_SUCH_KEY"), std::string::npos) << warnings.All();
  // The switch applies to the next text set.
  ASSERT_EQ(Run("plain.useAutotext = true"), "");
  EXPECT_EQ(Eval("plain.text"), "TITLE");
  ASSERT_EQ(Run("plain.text = 'TITLE'"), "");
  EXPECT_EQ(Eval("plain.text"), "The <b>Lantern");
}

// A font or colour set that was never declared shows nothing: the line that
// asked for it is named, once, and the object is made as before.
TEST_F(TextTest, AnUndeclaredFontOrColourSetIsNamedWithTheScriptLine) {
  const struct {
    const char* style;
    const char* mistake;  // after "s1.lua:<line> "; empty: none
  } cases[] = {
      {"", ""},  // font 4 and colour set 4, both declared
      {"fontNum = 5", ""},
      {"fontNum = 9", "uses font 9 (fontNum), which FontsInit does not declare: it shows no text"},
      {"fontColor = 2", "uses colour set 2 (fontColor), which ColorsInit does not declare: it shows no text"},
  };
  const std::string text = "AR:Text{ onScreen = Rect:New(0, 0, 400, 100), text = 'x', useAutotext = false, ";
  std::string body;
  for (const auto& c : cases) body += text + c.style + " }\n";
  Start(body + "for i = 1, 2 do " + text + "fontNum = 9 } end");

  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(cases); ++i)
    if (*cases[i].mistake) expected.push_back("s1.lua:" + std::to_string(i + 2) + " " + cases[i].mistake);
  expected.push_back("s1.lua:" + std::to_string(std::size(cases) + 2) + " " + cases[2].mistake);  // once for the loop
  ASSERT_EQ(warnings.Warnings().size(), expected.size()) << warnings.All();
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NE(warnings.Warnings()[i].find("AR:Text at "), std::string::npos) << warnings.Warnings()[i];
    EXPECT_NE(warnings.Warnings()[i].find(expected[i]), std::string::npos) << warnings.Warnings()[i];
    EXPECT_NE(DebugLog().find(expected[i] + " - Module: AR - s1:MainStream\n"), std::string::npos) << DebugLog();
  }
}

TEST_F(TextTest, CreationAndFieldErrorsNameWhatIsWrong) {
  Start("");
  struct Case {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"AR:Text{ onScreen = Rect:New(0, 0, 10, 10) }", "Text AR requires field text"},
      {"AR:Text{ onScreen = Rect:New(0, 0, 10, 10), text = 5 }", "Text AR requires field text"},
      {"AR:Text{ text = 'x' }", "QV.Rect expected"},
      {"AR:Text{ onScreen = Rect:New(0, 0, 10, 10), text = 'x', useBackground = true }",
       "Background only works with left/top aligned, not wrapped text"},
      {"AR:Text{ onScreen = Rect:New(0, 0, 10, 10), text = 'x', useBackground = true, font = { horzAlign = 'left', "
       "wrap = true } }",
       "Background only works with left/top aligned, not wrapped text"},
      {"AR:Text{ onScreen = Rect:New(0, 0, 10, 10), text = 'x', fontNum = 'big' }", "number expected"},
      {"AR:Text{ onScreen = Rect:New(0, 0, 10, 10), text = 'x', bg = 'blue' }", "QV.Color"},
      {"local t = AR:Text{ onScreen = Rect:New(0, 0, 10, 10), text = 'x' } t.text = 3", "string expected"},
      {"local t = AR:Text{ onScreen = Rect:New(0, 0, 10, 10), text = 'x' } t.onScreen = 3", "QV.Rect expected"},
      {"local t = AR:Text{ onScreen = Rect:New(0, 0, 10, 10), text = 'x' } t.yVelocity = 'fast'", "number expected"},
  };
  for (const Case& c : cases) {
    const std::string error = Run(c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
  // Values of other types for the optional switches and numbers are ignored.
  ASSERT_EQ(Run("ok = AR:Text{ onScreen = Rect:New(0, 0, 10, 10), text = 'x', yVelocity = 'fast', "
                "useBackground = 1, revealAll = 'no' }"),
            "");
  EXPECT_EQ(Eval("ok.yVelocity"), "0");
  EXPECT_EQ(Eval("ok:RevealNext()"), "false");
}

}  // namespace
