/*
 * Checks the drawable element against a real resource cache that is never given a device: loading
 * from a control's Lua table, style setters that refuse unknown ids, and the action that swaps
 * picture and source rectangle. The cache's use counts show which pictures an element holds. The
 * cache is declared before the elements in each test, so it is destroyed after them and can still
 * take their uses back.
 */
#include "qvui/render/dx_resource.h"

#include <gtest/gtest.h>

#include "platform/text/fixed/fixed_font.h"
#include "qvui/actions/action_context.h"
#include "qvui/actions/rect_packing.h"
#include "qvui/render/resource_cache.h"
#include "qvui/testing/lua_state.h"
#include "qvui/values/lua_color.h"

namespace {

// Sets t[name] = colour on the table on top.
void SetColor(lua_State* L, const char* name, uint32_t argb) {
  // The pushed colour lies above the table, which is therefore at -2; lua_setfield pops the colour
  // and leaves the table on top again.
  Lua::Color::Push(L, argb);
  lua_setfield(L, -2, name);
}

TEST(DXResourceTest, LoadsColoursFontAndFormatFromAControlsTable) {
  platform::text::fixed::FixedFontSystem fonts;
  DXResourceCache cache(fonts);
  cache.AddFont(4, "UIFont", "Sans", 12, 400, false);
  cache.AddFont(6, "Title", "Serif", 20, 400, false);
  struct Case {
    const char* name;
    const char* fontName;  // null: no "font" table
    int32_t expectedFont;
    int32_t expectedFormat;
  };
  // "title" finds the font entered as "Title", so names match in any case. An unknown font gives
  // -1, and the rest of the style still loads.
  const Case cases[] = {
      {"default font", nullptr, 4, 33}, {"named font", "title", 6, 33}, {"unknown font", "Nope", -1, 33}};
  for (const Case& c : cases) {
    UI::testing::LuaState lua;
    lua_State* L = lua.L;
    lua_newtable(L);
    // Nested tables are built above the control's table and stored into it at -2, so it is the one
    // value left when the element is loaded.
    lua_newtable(L);
    SetColor(L, "normal", 0xFF112233);
    SetColor(L, "pressed", 0xFF445566);
    lua_setfield(L, -2, "renderStates");
    lua_newtable(L);
    SetColor(L, "disabled", 0xFF000001);
    lua_setfield(L, -2, "fontStates");
    if (c.fontName) {
      lua_newtable(L);
      lua_pushstring(L, c.fontName);
      lua_setfield(L, -2, "name");
      lua_pushboolean(L, 1);
      lua_setfield(L, -2, "bold");
      lua_setfield(L, -2, "font");
    }
    auto element = DXResource::LoadFromLua(cache, L, -1, "BUTTON", {1, 2, 3, 4});
    EXPECT_EQ(element->image, "BUTTON") << c.name;
    EXPECT_EQ(cache.TextureUseCount("BUTTON"), 1u) << c.name;
    EXPECT_EQ(element->source, (platform::IntRect{1, 2, 3, 4})) << c.name;
    EXPECT_EQ(element->font, c.expectedFont) << c.name;
    // The flag sits in the same table as the name and is read even when that name is unknown.
    EXPECT_EQ(element->bold, c.fontName != nullptr) << c.name;
    EXPECT_EQ(int32_t{element->format}, c.expectedFormat) << c.name;
    EXPECT_EQ(element->imageColors.GetByState(QVUI_STATE_FOCUS), 0xFF112233u) << c.name;
    // "renderStates" has no "disabled" here, so this state shows the grey that goes with "normal".
    EXPECT_EQ(element->imageColors.GetByState(QVUI_STATE_DISABLED), 0xC8808080u) << c.name;
    EXPECT_EQ(element->imageColors.GetByState(QVUI_STATE_PRESSED), 0xFF445566u) << c.name;
    EXPECT_EQ(element->fontColors.GetByState(QVUI_STATE_DISABLED), 0xFF000001u) << c.name;
    // Just "disabled" was given for the text, so normal keeps its default white.
    EXPECT_EQ(element->fontColors.GetByState(QVUI_STATE_NORMAL), 0xFFFFFFFFu) << c.name;
    // The loader leaves the stack as it found it, with the control's table alone.
    EXPECT_EQ(lua_gettop(L), 1) << c.name;
    element.reset();
    EXPECT_EQ(cache.TextureUseCount("BUTTON"), 0u) << c.name;
  }
}

TEST(DXResourceTest, StyleSettersRefuseMissingFontsAndColourSets) {
  platform::text::fixed::FixedFontSystem fonts;
  DXResourceCache cache(fonts);
  cache.AddFont(1, "Body", "Sans", 12, 400, false);
  cache.AddColorSet(2, 0xFF0000FF, 0, 0, 0);
  DXResource element(&cache);
  // Font 1 exists but colour set 9 does not; the next call has it the other way round. Both must
  // leave font and colours untouched, not half applied.
  EXPECT_FALSE(element.SetFormat(1, 9, 16, true));
  EXPECT_FALSE(element.SetFormat(9, 2, 16, true));
  EXPECT_EQ(element.font, -1);
  EXPECT_EQ(element.fontColors.GetByState(QVUI_STATE_NORMAL), 0xFFFFFFFFu);
  EXPECT_TRUE(element.SetFormat(1, 2, 16, true));
  EXPECT_EQ(element.font, 1);
  EXPECT_EQ(element.fontColors.GetByState(QVUI_STATE_NORMAL), 0xFF0000FFu);
  EXPECT_FALSE(element.SetFontByName("nothing"));
  EXPECT_TRUE(element.SetFontByName("BODY"));
}

TEST(DXResourceTest, TheSetImageActionTakesANewPictureAndAPackedSourceRectangle) {
  struct Case {
    const char* name;
    std::string text;
    double value;
    std::string expectedImage;
    platform::IntRect expectedSource;
  };
  const platform::IntRect packed{4, 8, 36, 40};
  const Case cases[] = {
      {"empty text and -1 change nothing", "", -1.0, "ICON", {0, 0, 16, 16}},
      {"a new picture", "PANEL", -1.0, "PANEL", {0, 0, 16, 16}},
      {"a packed rectangle alone", "", UI::EncodeRect(packed), "ICON", packed},
      {"both", "PANEL", UI::EncodeRect(packed), "PANEL", packed},
      {"the same picture again", "ICON", 0.0, "ICON", {0, 0, 16, 16}},
  };
  // A new cache for each case, so the use counts start at 0.
  for (const Case& c : cases) {
    platform::text::fixed::FixedFontSystem fonts;
    DXResourceCache cache(fonts);
    DXResource element(&cache);
    element.SetImage("ICON");
    element.source = {0, 0, 16, 16};
    const UI::ActionContext context(UI::Action(UI::Event::Default, UI::Action::SetImage, "Button", "Script"), c.value,
                                    c.text);
    EXPECT_TRUE(DXResource::SetImage(context, element)) << c.name;
    EXPECT_EQ(element.image, c.expectedImage) << c.name;
    EXPECT_EQ(element.source, c.expectedSource) << c.name;
    EXPECT_EQ(cache.TextureUseCount(c.expectedImage), 1u) << c.name;
    // The other picture has no use: a swap gave up ICON, and a kept ICON never took PANEL.
    EXPECT_EQ(cache.TextureUseCount(c.expectedImage == "ICON" ? "PANEL" : "ICON"), 0u) << c.name;
  }
}

}  // namespace
