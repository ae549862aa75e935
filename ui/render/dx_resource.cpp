/*
 * Keeps the use an element holds on its named texture in step with its picture name, and fills
 * colours and text style from Lua tables or the cache. A change of picture gives back the use
 * under the old name, stores the new name and then takes a use, because both texture helpers work
 * from the current `image`. The cache owns the texture entries and is called again on destruction,
 * so it must outlive the elements that refer to it.
 */
#include "qvui/render/dx_resource.h"

#include <lua.hpp>

#include "qvui/actions/action_context.h"
#include "qvui/actions/rect_packing.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/render/resource_cache.h"
#include "qvui/values/lua_color.h"

DXResource::DXResource(const DXResource& other)
    : image(other.image),
      source(other.source),
      imageColors(other.imageColors),
      format(other.format),
      bold(other.bold),
      font(other.font),
      fontColors(other.fontColors),
      cache_(other.cache_) {
  TakeTexture();
}

DXResource& DXResource::operator=(const DXResource& other) {
  // Without this, self-assignment would give up the use and take it again, which can bring the
  // texture's count to 0 in between.
  if (this == &other) return *this;
  // Has to run before `image` and `cache_` are overwritten: the use goes back under the old name
  // to the old cache.
  ReleaseTexture();
  image = other.image;
  source = other.source;
  imageColors = other.imageColors;
  format = other.format;
  bold = other.bold;
  font = other.font;
  fontColors = other.fontColors;
  cache_ = other.cache_;
  TakeTexture();
  return *this;
}

DXResource::~DXResource() { ReleaseTexture(); }

void DXResource::TakeTexture() { texture = cache_ ? cache_->AddTexture(image) : nullptr; }

void DXResource::ReleaseTexture() {
  // A null texture means no use was counted, as with an empty name, so there is none to give back.
  if (cache_ && texture) cache_->ReleaseTexture(image);
  texture = nullptr;
}

void DXResource::SetImage(const std::string& name) {
  if (name.empty()) return;
  if (name == image) {
    if (cache_) cache_->ReloadTexture(image);
    return;
  }
  ReleaseTexture();
  image = name;
  TakeTexture();
}

bool DXResource::SetImage(const UI::ActionContext& context, DXResource& element) {
  element.SetImage(context.GetText());
  // A value that holds no packed rectangle, such as -1, leaves the source as it was, even when the
  // picture changes.
  if (UI::IsEncodedRect(context.GetValue())) element.source = UI::DecodeRect(context.GetValue());
  return true;
}

bool DXResource::SetFontColorSet(int32_t colorSet) {
  const QVUIColorSet* set = cache_ ? cache_->GetColorSet(colorSet) : nullptr;
  if (!set) return false;
  fontColors = *set;
  return true;
}

bool DXResource::SetFontByName(const std::string& name) {
  FontEntry* entry = cache_ ? cache_->FindFontByName(name) : nullptr;
  if (!entry) return false;
  font = entry->id;
  return true;
}

bool DXResource::SetFormat(int32_t fontId, int32_t colorSet, Text::Align newFormat, bool newBold) {
  // The colour set is tried last because it is stored as soon as it is found; an unknown font must
  // fail before that.
  if (!cache_ || !cache_->GetFont(fontId) || !SetFontColorSet(colorSet)) return false;
  font = fontId;
  format = newFormat;
  bold = newBold;
  return true;
}

platform::text::Font* DXResource::GetD3DXFont() const { return cache_ ? cache_->GetD3DXFont(font, bold) : nullptr; }

namespace {

// The state colours of the table `field` of the table at `index`.
void ReadStates(lua_State* L, int index, const char* field, QVUIColorSet& colors) {
  lua_getfield(L, index, field);
  if (lua_istable(L, -1)) {
    uint32_t color = 0;
    // Comes first because it also fills the other states. With "normal" 0xFF112233 and "pressed"
    // 0xFF445566, pressed ends as 0xFF445566.
    if (Lua::GetColorField(L, "normal", color, -1)) colors.Set(color, QVUIColorSet::kDisabledGrey, 0);
    if (Lua::GetColorField(L, "disabled", color, -1)) colors.SetByState(QVUI_STATE_DISABLED, color);
    if (Lua::GetColorField(L, "mouseOver", color, -1)) colors.SetByState(QVUI_STATE_MOUSEOVER, color);
    if (Lua::GetColorField(L, "pressed", color, -1)) colors.SetByState(QVUI_STATE_PRESSED, color);
  }
  lua_pop(L, 1);
}

}  // namespace

std::unique_ptr<DXResource> DXResource::LoadFromLua(DXResourceCache& cache, lua_State* L, int index,
                                                    const std::string& image, const platform::IntRect& source) {
  // The pushes below would shift a relative index, so it is made absolute: with one value on the
  // stack, -1 becomes 1 - 1 + 1 = 1. Pseudo-indices stay as they are.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  auto element = std::make_unique<DXResource>(&cache);
  element->image = image;
  element->source = source;
  element->TakeTexture();
  if (!lua_istable(L, index)) return element;
  ReadStates(L, index, "renderStates", element->imageColors);
  std::string fontName = "UIFont";
  lua_getfield(L, index, "font");
  if (lua_istable(L, -1)) {
    Lua::GetStringField(L, "name", fontName, -1);
    Lua::GetBoolField(L, "bold", element->bold, -1);
  }
  lua_pop(L, 1);
  element->format.Load(L, index);
  const FontEntry* font = cache.FindFontByName(fontName);
  element->font = font ? font->id : -1;
  ReadStates(L, index, "fontStates", element->fontColors);
  return element;
}
