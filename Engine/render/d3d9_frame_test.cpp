// The renderer's frame: drawing order, frames per second, the diagnostics
// overlay and screenshots.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/image/decode.h"
#include "platform/os/files.h"
#include "qvui/handlers/event_handler.h"
#include "render/d3d9.h"
#include "render/frame_source.h"
#include "render/screenshot_files.h"
#include "render/viewport.h"
#include "render_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::IntRect;
using namespace platform::gfx::recording;
using platform::image::testing::MakePicture;

// A handler that draws what it is given.
class DrawingHandler : public UI::EventHandler {
 public:
  explicit DrawingHandler(std::function<void()> draw) : draw_(std::move(draw)) {}
  void Render() const override { draw_(); }
  void OnPaused() override {}
  void OnResumed() override {}

 private:
  std::function<void()> draw_;
};

// Draws nothing of its own; it serves as the common parent that the drawing handlers are linked
// under.
class RootHandler : public UI::EventHandler {
 public:
  void OnPaused() override {}
  void OnResumed() override {}
};

// A frame source with a settable tick, the tree walked as the scene stack
// walks it, and overlay lines kept.
class TestFrameSource : public FrameSource {
 public:
  uint32_t CurrentTick() override { return tick; }
  // Snapshot entries may be null and are skipped.
  void RenderHandlerTree() override {
    for (UI::EventHandler* handler : UI::HandlerSnapshot::BackToFront())
      if (handler) handler->Render();
  }
  bool DiagnosticsShown() override { return shown; }
  DiagnosticsInfo Diagnostics() override { return info; }
  // Keeps the line for later comparison, checks that the font and colour set are passed through
  // unchanged, and runs the hook if one is set. The returned height is what DrawDiagnostics adds
  // to its top for the next line.
  int32_t WriteDiagnosticsLine(const std::string& text, int32_t font, int32_t colorSet, const IntRect& rect,
                               bool bold) override {
    lines.push_back({text, rect, bold});
    EXPECT_EQ(font, info.font);
    EXPECT_EQ(colorSet, info.colorSet);
    if (onLine) onLine();
    return lineHeight;
  }

  struct Line {
    std::string text;
    IntRect rect;
    bool bold;
    // Lets whole vectors of lines be compared with EXPECT_EQ.
    bool operator==(const Line&) const = default;
  };
  uint32_t tick = 0;
  bool shown = false;
  DiagnosticsInfo info;
  // Less than the 50 of a line's rectangle, so successive rectangles overlap and a test can tell
  // the two values apart.
  int32_t lineHeight = 20;
  std::vector<Line> lines;
  // Runs inside each overlay line; a test can draw something here to make the overlay visible
  // among the recorded calls.
  std::function<void()> onLine;
};

class FrameTest : public RenderFixture {
 protected:
  TestFrameSource source;
};

// What a recorded call was, in a word, with the target where it matters.
std::string Describe(const RecordedCall& call, const std::map<uint32_t, std::string>& names) {
  // An id without a name is shown as its number, so an unexpected texture or target still appears
  // in a failure message.
  auto name = [&](uint32_t id) {
    auto found = names.find(id);
    return found == names.end() ? std::to_string(id) : found->second;
  };
  if (auto* c = std::get_if<Cleared>(&call)) return "clear " + name(c->target) + " " + Format("%08X", c->color);
  if (auto* s = std::get_if<SpriteDrawn>(&call)) return "draw " + name(s->texture) + " on " + name(s->target);
  if (auto* t = std::get_if<TargetSet>(&call)) return "target " + name(t->target);
  if (auto* p = std::get_if<PrimitivesDrawn>(&call)) return "primitives on " + name(p->target);
  if (auto* r = std::get_if<RectStretched>(&call)) return "stretch " + name(r->texture) + " on " + name(r->target);
  if (std::holds_alternative<Presented>(call)) return "present";
  // Any other kind of call gives an empty string, which the tests leave out of the order they
  // compare.
  return "";
}

// Compares the whole frame as a list of words: the back buffer's clear, the viewport drawn into
// its own target, its composition onto the back buffer, then panel, cursor, overlay and present.
TEST_F(FrameTest, OneFrameDrawsInTheFixedOrder) {
  PackTree({PictureFile("SCENE", MakePicture(8, 8, false)), PictureFile("PANEL", MakePicture(8, 8, true)),
            PictureFile("CURSOR", MakePicture(4, 4, true))});
  Viewport viewport(renderer);
  viewport.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
  RecordingDevice& device = InitRecording({.clearColor = 0xFF203040}, false, {1920, 1080});
  Surface* scene = Surface::Get(renderer.Surfaces(), archive, "SCENE", "");
  Surface* panel = Surface::Get(renderer.Surfaces(), archive, "PANEL", "");
  Surface* cursor = Surface::Get(renderer.Surfaces(), archive, "CURSOR", "");
  const platform::Matrix identity;

  // The scene stack's three roots with a scene, a panel and the cursor, each
  // linked under the root in the opposite of drawing order.
  RootHandler root;
  DrawingHandler top([&] { cursor->Render({0, 0, 4, 4}, {0, 0, 4, 4}, identity, 0xFFFFFFFF); });
  DrawingHandler panels([&] { panel->Render({0, 0, 8, 8}, {0, 0, 8, 8}, identity, 0xFFFFFFFF); });
  DrawingHandler uiRoot([&] { viewport.EndRender(viewport.Transform()); });
  DrawingHandler scenes([&] { scene->Render({0, 0, 8, 8}, {0, 0, 8, 8}, identity, 0xFFFFFFFF); });
  DrawingHandler viewportRoot([&] { viewport.BeginRender(); });
  // The lowest Z is drawn first: -1 begins the viewport, 0 draws the scene into it, 99 composes
  // it, and 150 and 200 draw over the result. Since the links are made in the reverse order, the
  // right order can come only from Z.
  for (auto [handler, z] : {std::pair<UI::EventHandler*, double>{&top, 200},
                            {&panels, 150},
                            {&uiRoot, 99},
                            {&scenes, 0},
                            {&viewportRoot, -1}}) {
    UI::EventHandler::CreateLink(&root, handler);
    handler->SetZ(z);
  }
  source.shown = true;
  const platform::gfx::ColoredVertex mark[] = {{0, 0, 0xFFFFFFFF}, {5, 0, 0xFFFFFFFF}};
  // The overlay lines of this source draw nothing themselves, so each one sends a primitive that
  // marks its place in the recording.
  source.onLine = [&] { renderer.DrawColoredPrimitives(platform::gfx::PrimitiveType::LineList, mark, 1); };
  source.lineHeight = 0;

  // Drops the calls made while the device and surfaces were set up, leaving this frame's alone.
  device.ClearCalls();
  ASSERT_TRUE(renderer.RenderFrame(source));
  const std::map<uint32_t, std::string> names = {{0, "back"},
                                                 {viewport.Target()->Id(), "viewport"},
                                                 {scene->GetTexture()->Id(), "scene"},
                                                 {panel->GetTexture()->Id(), "panel"},
                                                 {cursor->GetTexture()->Id(), "cursor"}};
  std::vector<std::string> order;
  // Equal neighbours are folded into one entry: the four overlay lines each draw a primitive but
  // appear once as "primitives on back".
  for (const RecordedCall& call : device.Calls())
    if (std::string text = Describe(call, names); !text.empty() && (order.empty() || order.back() != text))
      order.push_back(text);
  // "target back" comes twice, first from RenderFrame and then from EndRender, which leaves the
  // viewport's target before composing.
  EXPECT_EQ(order, (std::vector<std::string>{"target back", "clear back FF203040", "target viewport",
                                             "clear viewport FF000000", "draw scene on viewport", "target back",
                                             "draw viewport on back", "draw panel on back", "draw cursor on back",
                                             "primitives on back", "present"}));
  // The viewport lands in the letterbox, through the Z 99 root's mapping.
  std::vector<SpriteDrawn> drawn = device.CallsOf<SpriteDrawn>();
  // The draws are scene, viewport, panel and cursor, so index 1 is the composition and index 2 the
  // panel.
  ASSERT_GE(drawn.size(), 2u);
  // 1080 / 600 gives a scale of 1.8; the viewport becomes 800 * 1.8 = 1440 wide, and (1920 - 1440)
  // / 2 = 240 is left on each side.
  EXPECT_FLOAT_EQ(drawn[1].transform.m[0][0], 1.8f);
  EXPECT_FLOAT_EQ(drawn[1].transform.m[3][0], 240.0f);
  EXPECT_EQ(drawn[1].mode, platform::gfx::SpriteMode::Opaque);
  EXPECT_EQ(drawn[2].mode, platform::gfx::SpriteMode::Alpha) << "the panels draw blended after the compose";
  EXPECT_EQ(device.CallsOf<SpriteEnded>().size(), device.CallsOf<SpriteBegun>().size()) << "the sprite ends";

  // With the overlay off nothing is drawn after the handler tree.
  source.shown = false;
  device.ClearCalls();
  ASSERT_TRUE(renderer.RenderFrame(source));
  // The primitives came from the overlay hook alone, so their absence shows that no line was
  // written.
  EXPECT_TRUE(device.CallsOf<PrimitivesDrawn>().empty());
}

// A source whose tree is a viewport with one scene and a cursor over it,
// saying it paints the whole back buffer when the viewport does.
class StraightSource : public TestFrameSource {
 public:
  // Keeps references, so the viewport and both surfaces must outlive the source.
  StraightSource(Viewport& viewport, Surface& scene, Surface& cursor)
      : viewport_(viewport), scene_(scene), cursor_(cursor) {}
  void RenderHandlerTree() override {
    viewport_.BeginRender();
    scene_.Render({0, 0, 8, 8}, {0, 0, 8, 8}, platform::Matrix{}, 0xFFFFFFFF);
    viewport_.EndRender(viewport_.Transform());
    cursor_.Render({0, 0, 4, 4}, {0, 0, 4, 4}, platform::Matrix{}, 0xFFFFFFFF);
  }
  // True makes RenderFrame skip its own clear, which is valid here because the viewport clears the
  // same area itself.
  bool PaintsWholeBackBuffer() override { return viewport_.CoversBackBuffer(); }

 private:
  Viewport& viewport_;
  Surface& scene_;
  Surface& cursor_;
};

// With a windowed 800 x 600 device and a layout at that scale, the viewport needs no target of its
// own. Both cases check which clears remain and that the cursor still follows the scene.
TEST_F(FrameTest, ViewportAtItsOwnSizeIsDrawnStraightIntoTheBackBuffer) {
  PackTree({PictureFile("SCENE", MakePicture(8, 8, false)), PictureFile("CURSOR", MakePicture(4, 4, true))});
  Viewport viewport(renderer);
  RecordingDevice& device = InitRecording({.clearColor = 0xFF203040}, true, {800, 600});
  Surface* scene = Surface::Get(renderer.Surfaces(), archive, "SCENE", "");
  Surface* cursor = Surface::Get(renderer.Surfaces(), archive, "CURSOR", "");
  struct Case {
    IntRect location;
    std::vector<std::string> order;
  } cases[] = {
      // Filling the back buffer: no clear under it, the viewport's own black in its place.
      {{0, 0, 800, 600},
       {"target back", "clear back FF000000", "draw scene on back", "draw cursor on back", "present"}},
      // Part of it: the background colour around, the viewport's black inside its rectangle only.
      {{0, 0, 640, 480},
       {"target back", "clear back FF203040", "clear back FF000000", "draw scene on back", "draw cursor on back",
        "present"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatRect(c.location));
    viewport.SetLayout(c.location, {0, 0, 800, 600});
    // Checked before drawing, because the expected orders have no "target viewport" or composing
    // draw in them.
    ASSERT_TRUE(viewport.DrawsStraight());
    StraightSource frame(viewport, *scene, *cursor);
    // Each case compares one frame, so the calls of the case before must go.
    device.ClearCalls();
    ASSERT_TRUE(renderer.RenderFrame(frame));
    const std::map<uint32_t, std::string> names = {
        {0, "back"}, {scene->GetTexture()->Id(), "scene"}, {cursor->GetTexture()->Id(), "cursor"}};
    std::vector<std::string> order;
    for (const RecordedCall& call : device.Calls())
      if (std::string text = Describe(call, names); !text.empty() && (order.empty() || order.back() != text))
        order.push_back(text);
    EXPECT_EQ(order, c.order);
    // The viewport clears last in both cases: its clear is the only one when it fills the back
    // buffer, and the second, after the background's, when it covers 640 x 480.
    const std::vector<Cleared> clears = device.CallsOf<Cleared>();
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears.back().area, c.location) << "the viewport clears only its rectangle";
  }
  Surface::Release(scene);
  Surface::Release(cursor);
}

// Stretch mode 1 turns the texture render target off, so EndRender copies the target with a
// stretch instead of drawing it with the sprite.
TEST_F(FrameTest, PlainTargetIsStretchedOntoTheScreenRectangle) {
  Viewport viewport(renderer);
  viewport.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
  RecordingDevice& device = InitRecording({.stretchMode = 1}, false, {1920, 1080});
  // Called without RenderFrame, so the stretch can come from the viewport alone.
  viewport.BeginRender();
  viewport.EndRender(viewport.Transform());
  std::vector<RectStretched> stretched = device.CallsOf<RectStretched>();
  ASSERT_EQ(stretched.size(), 1u);
  EXPECT_EQ(stretched[0].sourceRect, (IntRect{0, 0, 800, 600}));
  // 800 x 600 scaled by 1.8 is 1440 x 1080, centred in a width of 1920: from 240 to 1680.
  EXPECT_EQ(stretched[0].destRect, (IntRect{240, 0, 1680, 1080}));
  // Target 0 is the back buffer.
  EXPECT_EQ(stretched[0].target, 0u);
}

// RenderFrame sees that the device needs a reset, TestCooperativeLevel resets it, and the same
// call goes on to draw. One reset and one present show that no frame is lost when the reset
// succeeds at once.
TEST_F(FrameTest, LostDeviceSkipsFramesUntilItIsReset) {
  RecordingDevice& device = InitRecording();
  device.SimulateLoss();
  device.ClearCalls();
  EXPECT_TRUE(renderer.RenderFrame(source)) << "reset at once, then drawn";
  EXPECT_EQ(device.CallsOf<DeviceReset>().size(), 1u);
  EXPECT_EQ(device.CallsOf<Presented>().size(), 1u);
}

// Draws one frame, makes the reset fail so that a new device is made, and draws the frame again.
// The calls and the texture pixels must match, which shows that the surfaces, the tiles and the
// viewport's target were all restored.
TEST_F(FrameTest, ADeviceMadeAgainAfterAFailedResetDrawsTheSameFrame) {
  const platform::image::Picture big = MakePicture(300, 40, true);
  PackTree({PictureFile("SCENE", MakePicture(8, 8, false)), PictureFile("BIG", big)});
  Viewport viewport(renderer);
  viewport.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
  // Pictures wider than 256 pixels are cut into tiles.
  InitRecording({.maxTextureDimension = 256}, false, {1024, 768});
  Surface* scene = Surface::Get(renderer.Surfaces(), archive, "SCENE", "");
  Surface* panel = Surface::Get(renderer.Surfaces(), archive, "BIG", "");
  // 300 pixels exceed the limit of 256, so the picture becomes two tiles; without the split the
  // test would not cover tiled surfaces.
  ASSERT_TRUE(panel->IsDivided());
  // The tree is a replaceable function, as its body needs the surfaces made above.
  struct Frame : TestFrameSource {
    std::function<void()> draw;
    void RenderHandlerTree() override { draw(); }
  } frame;
  frame.draw = [&] {
    viewport.BeginRender();
    scene->Render({0, 0, 8, 8}, {0, 0, 8, 8}, platform::Matrix{}, 0xFFFFFFFF);
    viewport.EndRender(viewport.Transform());
    // The destination is 300 x 40, the picture's own size, so the tiles are drawn unscaled.
    panel->Render({10, 20, 310, 60}, panel->FullRect(), platform::Matrix{}, 0xFFFFFFFF);
  };

  // Each call in words, and the pixels of every texture drawn from.
  struct Drawn {
    std::vector<std::string> calls;
    std::vector<std::vector<uint32_t>> pixels;
    // The id of every texture drawn from, the viewport's target included.
    std::vector<uint32_t> textures;
  };
  // Looks up the latest device on each call, because the second call runs after the device was
  // replaced.
  auto draw = [&] {
    RecordingDevice& device = *lastRecording;
    device.ClearCalls();
    EXPECT_TRUE(renderer.RenderFrame(frame));
    // Built anew for each drawing, since textures made on another device may have other ids.
    // Comparing names instead of ids lets the two frames be equal.
    std::map<uint32_t, std::string> names = {{0, "back"}, {viewport.Target()->Id(), "viewport"}};
    std::map<uint32_t, const platform::gfx::Texture*> textures = {{scene->GetTexture()->Id(), scene->GetTexture()}};
    names[scene->GetTexture()->Id()] = "scene";
    for (const Surface::Tile& tile : panel->Tiles()) {
      names[tile.texture->Id()] = "tile " + FormatRect(tile.rect);
      textures[tile.texture->Id()] = tile.texture.get();
    }
    Drawn drawn;
    for (const RecordedCall& call : device.Calls()) {
      std::string text = Describe(call, names);
      if (const auto* sprite = std::get_if<SpriteDrawn>(&call)) {
        // Source rectangle and position join the text, so a tile cut or placed differently after
        // the restore would show.
        text += " " + FormatRect(sprite->source) + Format(" at %g,%g", sprite->position.x, sprite->position.y);
        drawn.textures.push_back(sprite->texture);
        // The viewport's target is drawn as a sprite too but is not in this map, so its pixels are
        // not compared.
        if (textures.count(sprite->texture)) {
          const platform::gfx::Texture& texture = *textures[sprite->texture];
          // Copied at once, because the texture may be gone by the time the two frames are
          // compared.
          drawn.pixels.emplace_back(texture.Pixels(), texture.Pixels() + texture.Width() * texture.Height());
        }
      }
      if (!text.empty()) drawn.calls.push_back(text);
    }
    return drawn;
  };
  const Drawn before = draw();
  // Guards the comparison below, which would also pass if both frames had recorded no pixels.
  ASSERT_EQ(before.pixels.size(), 3u) << "the scene and two tiles";

  // Both are needed: the loss makes the check attempt a reset, and the failing reset makes the
  // renderer create another device.
  lastRecording->FailResets();
  lastRecording->SimulateLoss();
  const int made = devicesMade;
  ASSERT_TRUE(renderer.TestCooperativeLevel());
  EXPECT_EQ(devicesMade, made + 1);
  std::set<uint32_t> created;
  // Must come before the second drawing, which starts by clearing the recorded calls and would
  // drop the creations.
  for (const TextureCreated& texture : lastRecording->CallsOf<TextureCreated>()) created.insert(texture.texture);
  const Drawn after = draw();
  EXPECT_EQ(after.calls, before.calls);
  EXPECT_EQ(after.pixels, before.pixels);
  // An id missing from the set would mean a draw from a texture that the new device did not
  // create.
  for (uint32_t texture : after.textures) EXPECT_TRUE(created.count(texture)) << "drawn from the new device";
  EXPECT_EQ(lastRecording->CallsOf<Presented>().size(), 1u);
}

// Each step is one frame at the given tick. The figure holds its value between marks and changes
// on the first frame more than 1000 ms after the last one.
TEST_F(FrameTest, FramesPerSecondChangesAtMostOncePerSecondOfTicks) {
  InitRecording();
  struct Step {
    uint32_t tick;
    double fps;
  } steps[] = {
      {100, 0},          {200, 0},          {600, 0},          {1000, 0},  // 1000 is not past a second yet
      {1001, 5 / 1.001}, {1500, 5 / 1.001}, {2001, 5 / 1.001}, {2002, 3 / 1.001},
  };
  // At 1001 five frames have been counted since 0, giving 5 / 1.001. At 2001 just 1000 ms have
  // passed since that mark, so the figure stays; at 2002 it is 3 frames in 1001 ms.
  for (const Step& step : steps) {
    source.tick = step.tick;
    ASSERT_TRUE(renderer.RenderFrame(source));
    EXPECT_DOUBLE_EQ(renderer.Fps(), step.fps) << step.tick;
  }
  // A tick that wrapped around still counts the milliseconds between.
  source.tick = 0xFFFFFF00u;
  // This frame is far past the last mark, so it moves the mark to just before the wrap and sets
  // the frame count to zero.
  renderer.RenderFrame(source);
  const double before = renderer.Fps();
  // 0x100 ticks up to the wrap and 0x2F0 after it make 0x3F0, or 1008 ms, with one frame in them.
  source.tick = 0x000002F0u;
  renderer.RenderFrame(source);
  EXPECT_DOUBLE_EQ(renderer.Fps(), 1 / 1.008) << before;
}

// Covers the text of the four fixed lines, the stacking by the returned height and the point where
// the movie and sound lists are cut off.
TEST_F(FrameTest, DiagnosticsLinesStackAndTheListsStopAtTheViewportBottom) {
  InitRecording();
  source.shown = true;
  DiagnosticsInfo& info = source.info;
  info.playerName = "Keeper";
  info.sceneTitle = "Lamp Room";
  // Shown as 03:25:07: the whole-number divisions drop the 999 ms instead of rounding up.
  info.gameMilliseconds = 3 * 3600000 + 25 * 60000 + 7 * 1000 + 999;
  info.cursorUiPoint = {5, 600};
  info.viewportMousePoint = {-2, 37};
  info.storyDay = 2;
  // 785 minutes, split into 785 / 60 = 13 and 785 % 60 = 5.
  info.minuteOfDay = 13 * 60 + 5;
  info.fastConversation = true;
  info.movieLines = {"BEAM - Frame 3", "WAVES - Frame 9 (paused)"};
  info.soundLines = {"channel 1", "channel 2"};
  info.viewportRect = {0, 0, 800, 130};
  info.font = 1;
  info.colorSet = 3;
  source.tick = 2000;
  ASSERT_TRUE(renderer.RenderFrame(source));  // 1 frame in 2 s

  // The tops below are 20 apart, the source's line height, while every rectangle is 50 high.
  auto rect = [](int32_t top) { return IntRect{6, top, 606, top + 50}; };
  // The fourth line ends at 66 + 50 = 116, above 130, so one movie line is written. That one ends
  // at 136, so the second movie line and both sound lines are left out. The two spaces after
  // Fps0.5 come from padding the figure to five characters.
  EXPECT_EQ(source.lines, (std::vector<TestFrameSource::Line>{
                              {"Keeper  Lamp Room", rect(6), true},
                              {"E03:25:07 Fps0.5  ", rect(26), false},
                              {"UI pt:   5 600, VP pt:  -2,  37", rect(46), false},
                              {"P02:13:05   Fast Convo", rect(66), false},
                              // Each further line only while the one before ends above 130.
                              {"BEAM - Frame 3", rect(86), false},
                          }));
}

// Takes screenshots into a missing folder, then one holding other files, and checks the numbers
// chosen and that existing files keep their content.
TEST_F(FrameTest, ScreenshotsAreNumberedAfterTheHighestAndNeverReplaceAFile) {
  EXPECT_EQ(ScreenshotFileName(1), "Screenshot 0001.jpg");
  EXPECT_EQ(ScreenshotFileName(12), "Screenshot 0012.jpg");
  // Four digits are a minimum width; a larger number is written in full.
  EXPECT_EQ(ScreenshotFileName(10000), "Screenshot 10000.jpg");

  RecordingDevice& device = InitRecording({.clearColor = 0xFF3060C0});
  const fs::path folder = temp / "Save";
  // SaveScreenshot reads the frame presented last, so one must be drawn first. This source draws
  // nothing, which leaves the clear colour over the whole picture.
  ASSERT_TRUE(renderer.RenderFrame(source));

  // The first one in an empty (even missing) folder.
  ASSERT_TRUE(renderer.SaveScreenshot(folder.string()));
  EXPECT_EQ(renderer.ScreenshotCount(), 1);
  platform::image::Picture shot;
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile((folder / "Screenshot 0001.jpg").string(), bytes));
  ASSERT_TRUE(platform::image::DecodePicture(bytes, shot));
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 600);
  // Row 300, column 400: the centre of the 800 x 600 picture.
  const uint32_t middle = shot.pixels[300 * 800 + 400];
  // JPEG is lossy, so each channel may differ a little from the clear colour.
  EXPECT_NEAR(int(middle >> 16 & 0xFF), 0x30, 3);
  EXPECT_NEAR(int(middle >> 8 & 0xFF), 0x60, 3);
  EXPECT_NEAR(int(middle & 0xFF), 0xC0, 3);

  // Files from earlier runs (other spellings too) are numbered past.
  for (const char* name : {"Screenshot 0007.jpg", "screenshot 0005.JPG", "Screenshot 99x.jpg", "Notes 0050.jpg"})
    std::ofstream(folder / name) << "kept";
  // 7 is the highest number that counts, so this is 8. Had "99x" or the Notes file counted, it
  // would be 100 or 51; had the renderer's own count of 1 been followed alone, it would be 2.
  ASSERT_TRUE(renderer.SaveScreenshot(folder.string()));
  EXPECT_EQ(renderer.ScreenshotCount(), 8);
  EXPECT_TRUE(fs::exists(folder / "Screenshot 0008.jpg"));
  EXPECT_EQ(HighestScreenshotNumber(folder.string()), 8);
  for (const char* name : {"Screenshot 0007.jpg", "screenshot 0005.JPG"}) {
    std::string kept;
    ASSERT_TRUE(platform::ReadWholeFile((folder / name).string(), kept));
    EXPECT_EQ(kept, "kept") << name;
  }

  // A file that appears under the next number is never written over.
  std::ofstream(folder / "Screenshot 0009.jpg") << "someone else's";
  // The count passed in is 8 and file 9 now exists, so the writer moves on to 10.
  EXPECT_EQ(WriteNextScreenshot(folder.string(), 8, "jpeg"), 10);
  std::string other;
  ASSERT_TRUE(platform::ReadWholeFile((folder / "Screenshot 0009.jpg").string(), other));
  EXPECT_EQ(other, "someone else's");
  size_t files = 0;
  // Adds one for each regular file: 0001, 0005, 0007, 99x, Notes, 0008, 0009 and 0010 make eight.
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 8u) << "no temporary file is left";
  (void)device;
}

}  // namespace
