// The engine UI manager through the life of the drawing device: a loss in the
// middle of a run, and a device made anew, give back its pictures and fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/errors.h"
#include "platform/image/test_pictures.h"
#include "render/surface.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/render/dx_resource.h"
#include "qvui/text/text_align.h"
#include "render_fixture.h"
#include "ui/ui_manager.h"

namespace {

using platform::gfx::recording::DeviceReset;
using platform::gfx::recording::SpriteDrawn;
using platform::gfx::recording::TextureCreated;

// The manager has no save manager, so the tests see only what the device and a UI reset do. Each
// one draws the same small panel before and after a change of device and compares the two
// drawings.
class UIManagerDeviceTest : public RenderFixture {
 protected:
  UIManagerDeviceTest() {
    UIManagerHost host;
    // Runs within a UI reset, by when `manager` has been set. The count shows whether a change of
    // device ran the font script again.
    host.loadFontData = [this] {
      ++fontLoads;
      manager->InitFonts({{1, {"Body", "Sans", 16, 400, false}}}, {{1, {0xFFFFE060, 0, 0, 0}}});
    };
    auto fontSystem = std::make_unique<platform::text::fixed::FixedFontSystem>();
    // The manager takes the font system over below; this plain pointer stays for reading the lines
    // drawn and the faces opened.
    fonts = fontSystem.get();
    manager = std::make_unique<UIManager>(nullptr, host, EngineUIHost{}, UITextureLoader::SurfaceSource{}, std::move(fontSystem));
    // The picture is made anew on each device, as the surfaces are.
    manager->TextureLoader().RegisterProvider("Badge", [this](Render::ImageInfo* info) {
      auto texture = renderer.Device()->CreateTexture({4, 4}, platform::gfx::Pool::Managed);
      std::vector<uint32_t> pixels(16, 0xFF3060A0);
      // The last argument is the length of a row in bytes: 4 pixels of 4 bytes make 16.
      texture->Upload({0, 0, 4, 4}, pixels.data(), 16);
      info->width = info->height = 4;
      return std::shared_ptr<const platform::gfx::Texture>(std::move(texture));
    });
  }

  // A panel's drawing: the picture and a line of text.
  void DrawPanel() {
    DXRenderer& ui = manager->Renderer();
    // Made at the first drawing and kept from then on, so a later drawing on another device uses
    // the same element and shows whether its picture and font were renewed beneath it.
    if (!element) {
      element = std::make_unique<DXResource>(&ui);
      element->SetImage("Badge");
      element->SetFormat(1, 1, Text::Align{}, false);
    }
    ui.BeginDialog(0, {}, {10, 10, 210, 110}, 0);
    EXPECT_TRUE(ui.DrawSprite({0, 0, 32, 32}, {}, *element));
    EXPECT_TRUE(ui.DrawString({}, "Lamp", *element, {40, 0, 200, 40}, false));
    ui.EndDialog();
    renderer.Sprite()->End();
  }

  // The sprite draws and text lines of one panel drawing, without the
  // textures' numbers, and the numbers apart.
  struct Drawn {
    std::vector<std::string> draws;
    std::vector<uint32_t> textures;
  };
  // Both records are emptied first, so the result holds this drawing alone. Text lines are listed
  // before sprites whatever the order of drawing, which keeps two results comparable. A caller
  // that needs earlier calls of the device must read them before calling this.
  Drawn Draw(platform::gfx::recording::RecordingDevice& device) {
    device.ClearCalls();
    fonts->drawn.clear();
    DrawPanel();
    Drawn drawn;
    for (const platform::text::fixed::DrawnLine& line : fonts->drawn)
      drawn.draws.push_back(Format("%s %d '%s' at %d,%d colour %08X", line.family.c_str(), line.height,
                                   line.text.c_str(), line.x, line.y, line.color));
    for (const SpriteDrawn& d : device.CallsOf<SpriteDrawn>()) {
      drawn.draws.push_back(FormatRect(d.source) + Format(" at %g,%g colour %08X", d.position.x, d.position.y, d.color));
      drawn.textures.push_back(d.texture);
    }
    return drawn;
  }

  int fontLoads = 0;
  // Owned by the manager, and valid only as long as it lives.
  platform::text::fixed::FixedFontSystem* fonts = nullptr;
  std::unique_ptr<UIManager> manager;
  // Declared after the manager, so it is destroyed first: it was made on the manager's renderer.
  std::unique_ptr<DXResource> element;
};

TEST_F(UIManagerDeviceTest, ALostDeviceDrawsTheSameAfterItsReset) {
  auto& device = InitRecording();
  EXPECT_EQ(fontLoads, 0) << "the device alone runs no font script";
  manager->ResetUI("", false);
  EXPECT_EQ(fontLoads, 1) << "the UI reset of a new game runs it";
  const Drawn before = Draw(device);
  ASSERT_EQ(before.draws.size(), 2u) << "the line and the picture";

  device.SimulateLoss();
  // Cleared so that the single reset counted below is the one TestCooperativeLevel makes.
  device.ClearCalls();
  ASSERT_TRUE(renderer.TestCooperativeLevel());
  ASSERT_EQ(device.CallsOf<DeviceReset>().size(), 1u);
  const Drawn after = Draw(device);
  EXPECT_EQ(after.draws, before.draws);
  EXPECT_EQ(after.textures, before.textures) << "managed pictures live through a reset";
}

TEST_F(UIManagerDeviceTest, ADeviceMadeAgainGetsNewPicturesAndFontsForTheSameDrawing) {
  InitRecording();
  manager->ResetUI("", false);
  const Drawn before = Draw(static_cast<platform::gfx::recording::RecordingDevice&>(*renderer.Device()));
  // Taken before the device goes, since only a rise above this number shows that faces were opened
  // for the new device.
  const int32_t opened = fonts->opened;

  renderer.ReleaseDevice();
  EXPECT_FALSE(manager->Ready());
  auto& device = InitRecording();
  EXPECT_TRUE(manager->Ready());
  EXPECT_EQ(fontLoads, 1) << "the fonts outlive the device: the script does not run again";
  EXPECT_GT(fonts->opened, opened) << "the font faces were made again";
  // Gathered before Draw, which clears the device's calls. The pictures must therefore have been
  // made again along with the device, not at the first drawing after it.
  std::set<uint32_t> made;
  for (const TextureCreated& created : device.CallsOf<TextureCreated>()) made.insert(created.texture);
  const Drawn after = Draw(device);
  EXPECT_EQ(after.draws, before.draws);
  for (uint32_t texture : after.textures) EXPECT_TRUE(made.count(texture)) << "drawn with a texture of the new device";
}

TEST_F(UIManagerDeviceTest, ADeviceMadeAnewDrawsTheSamePixels) {
  InitSoftware();
  manager->ResetUI("", false);
  // The dialog covers 10,10 to 210,110; ten pixels more on each side also catch anything drawn
  // just outside it.
  const platform::IntRect panel{0, 0, 220, 120};
  DrawPanel();
  const std::vector<uint32_t> before = Read(panel);

  renderer.ReleaseDevice();
  InitSoftware();
  DrawPanel();
  EXPECT_EQ(Read(panel), before);
  // Without this, two blank pictures would compare equal and the test would pass with nothing
  // drawn.
  EXPECT_NE(std::count(before.begin(), before.end(), 0xFF3060A0u), 0) << "the picture was drawn";
}

// A picture the UI takes from the shared surfaces while something else holds
// it too, as a cursor does: when the device has to be made again, the UI is
// told before the surface and must still draw the surface's new texture.
TEST_F(UIManagerDeviceTest, APictureSharedWithTheSurfacesSurvivesADeviceMadeAgain) {
  const platform::image::Picture picture = platform::image::testing::MakePicture(6, 5, true);
  PackTree({PictureFile("LAMP", picture)});
  UITextureLoader::SurfaceSource surfaces = [this](const std::string& name, Render::ImageInfo* info) {
    Surface* surface = Surface::Get(renderer.Surfaces(), archive, name, "");
    if (!surface || !surface->GetTexture()) return std::shared_ptr<const platform::gfx::Texture>();
    info->width = surface->Width();
    info->height = surface->Height();
    // The pointer owns a hold on the surface, not the texture itself: its deleter gives back the
    // hold that Surface::Get took, and the surface goes on owning the texture.
    return std::shared_ptr<const platform::gfx::Texture>(surface->GetTexture(),
                                                         [surface](const platform::gfx::Texture*) {
                                                           Surface::Release(surface);
                                                         });
  };
  UIManagerHost host;
  auto shared = std::make_unique<UIManager>(nullptr, host, EngineUIHost{}, surfaces,
                                            std::make_unique<platform::text::fixed::FixedFontSystem>());
  InitRecording();
  // A second hold on the same surface, kept until the end of the test, so the surface lives on
  // when the UI lets go of its own.
  Surface* cursor = Surface::Get(renderer.Surfaces(), archive, "LAMP", "");
  DXRenderer& ui = shared->Renderer();
  DXResource lamp(&ui);
  lamp.SetImage("LAMP");
  // Answers the number of the first texture drawn, or 0 when nothing was. It goes through
  // `lastRecording` at each call, because the recording device is replaced halfway through the
  // test.
  auto drawLamp = [&] {
    lastRecording->ClearCalls();
    ui.BeginDialog(0, {}, {10, 10, 210, 110}, 0);
    EXPECT_TRUE(ui.DrawSprite({0, 0, 6, 5}, {}, lamp));
    ui.EndDialog();
    renderer.Sprite()->End();
    std::vector<SpriteDrawn> drawn = lastRecording->CallsOf<SpriteDrawn>();
    return drawn.empty() ? 0u : drawn[0].texture;
  };
  ASSERT_EQ(drawLamp(), cursor->GetTexture()->Id());

  // With resets failing, the lost device can't be brought back, so TestCooperativeLevel has to
  // make another one.
  lastRecording->FailResets();
  lastRecording->SimulateLoss();
  ASSERT_TRUE(renderer.TestCooperativeLevel());
  // Read before drawLamp clears the calls, so the set holds the textures made with the new device
  // and not those of the drawing.
  std::set<uint32_t> made;
  for (const TextureCreated& created : lastRecording->CallsOf<TextureCreated>()) made.insert(created.texture);
  const uint32_t drawn = drawLamp();
  EXPECT_EQ(drawn, cursor->GetTexture()->Id()) << "the UI and the cursor draw one texture";
  EXPECT_TRUE(made.count(drawn)) << "made on the new device";
  const platform::gfx::Texture& texture = *cursor->GetTexture();
  // The picture is 6 by 5, hence 30 pixels; comparing them shows that the new texture was filled
  // again and not merely created.
  EXPECT_EQ(std::vector<uint32_t>(texture.Pixels(), texture.Pixels() + 30), picture.pixels);
  Surface::Release(cursor);
}

}  // namespace
