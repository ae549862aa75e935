/*
 * Holds fonts, colour sets and textures as entries whose device-side parts can come and go.
 * CreateFontFaces and LoadInto do the filling: adding, rescaling, reloading and OnCreateDevice all
 * end in one of them. Both depend on sprite_ and loader_, which OnCreateDevice sets and
 * OnDestroyDevice clears; between the two, adding a font or texture records it without opening
 * anything. ReleaseAll drops faces and textures but keeps the entries, so pointers handed out
 * earlier still lead to the same objects when they are filled again.
 */
#include "qvui/render/resource_cache.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/os/text.h"
#include "qvui/lua/lua_errors.h"

namespace {

// trunc(scale * height), kept inside an int (0 for what is not a number).
int32_t ScaledHeight(float scale, int32_t height) {
  // The product is taken in double, then cut towards zero: 1.25 * 15 = 18.75 gives 18, and 0.05 *
  // 12 gives 0.
  const double scaled = std::trunc(static_cast<double>(scale) * height);
  // Must come before the clamp, which lets NaN through, and converting NaN to an integer is
  // undefined. An infinite scale times height 0 ends here.
  if (std::isnan(scaled)) return 0;
  return static_cast<int32_t>(
      std::clamp<double>(scaled, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

DXResourceCache::DXResourceCache(platform::text::FontSystem& fonts) : fonts_(fonts) {}

DXResourceCache::~DXResourceCache() = default;

void DXResourceCache::Init(const FontsInitTable& fonts, const ColorsInitTable& colors) {
  for (const auto& [id, font] : fonts) AddFont(id, font.qvName, font.winName, font.size, font.weight, font.scale);
  for (const auto& [id, set] : colors) AddColorSet(id, set.normal, set.disabled, set.mouseOver, set.pressed);
}

void DXResourceCache::AddFont(int32_t id, const std::string& name, const std::string& face, int32_t height,
                              int32_t weight, bool scalable) {
  FontEntry& entry = fontEntries_[id];
  // Assigning in place drops the old faces but keeps the map node, so a pointer from GetFont now
  // shows the new font.
  entry = FontEntry{};
  entry.id = id;
  entry.face = face;
  entry.name = name;
  entry.baseHeight = height;
  entry.height = scalable ? ScaledHeight(fontScale_, height) : height;
  entry.weight = weight;
  entry.scalable = scalable;
  if (sprite_) CreateFontFaces(entry);
}

void DXResourceCache::AddColorSet(int32_t id, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
  QVUIColorSet set(c0);
  set.SetByState(QVUI_STATE_DISABLED, c1);
  set.SetByState(QVUI_STATE_HIDDEN, 0);
  set.SetByState(QVUI_STATE_MOUSEOVER, c2);
  set.SetByState(QVUI_STATE_PRESSED, c3);
  colorSets_.insert_or_assign(id, set);
}

FontEntry* DXResourceCache::GetFont(int32_t id) {
  auto found = fontEntries_.find(id);
  return found == fontEntries_.end() ? nullptr : &found->second;
}

const QVUIColorSet* DXResourceCache::GetColorSet(int32_t id) const {
  auto found = colorSets_.find(id);
  return found == colorSets_.end() ? nullptr : &found->second;
}

FontEntry* DXResourceCache::FindFontByName(const std::string& name) {
  for (auto& [id, entry] : fontEntries_)
    if (strcasecmp(entry.name.c_str(), name.c_str()) == 0) return &entry;
  return nullptr;
}

int32_t DXResourceCache::GetFontHeight(int32_t id) const {
  auto found = fontEntries_.find(id);
  return found == fontEntries_.end() ? 0 : found->second.height;
}

// The pointer is borrowed: it dies when the last font sharing the face lets it go, so don't keep
// it across SetFontSize, AddFont or ReleaseAll.
platform::text::Font* DXResourceCache::GetD3DXFont(int32_t id, bool bold) const {
  auto found = fontEntries_.find(id);
  if (found == fontEntries_.end()) return nullptr;
  return (bold ? found->second.bold : found->second.regular).get();
}

bool DXResourceCache::SetFontSize(float scale, const std::string& name) {
  bool changed = false;
  for (auto& [id, entry] : fontEntries_) {
    if (!entry.scalable || (!name.empty() && strcasecmp(entry.name.c_str(), name.c_str()) != 0)) continue;
    // Scaling starts from baseHeight, so calls don't add up: a base of 20 at 1.5 gives 30, and
    // then at 1.0 gives 20 again.
    const int32_t height = ScaledHeight(scale, entry.baseHeight);
    if (height == entry.height) continue;
    entry.height = height;
    if (sprite_) CreateFontFaces(entry);
    changed = true;
  }
  // Only a call for all fonts changes the scale that later AddFont calls use; a named call affects
  // just the fonts present now.
  if (name.empty()) fontScale_ = scale;
  return changed;
}

bool DXResourceCache::CreateFontFaces(FontEntry& entry) {
  entry.regular.reset();
  entry.bold.reset();
  // Text is never drawn below one pixel; the report says whether the font
  // or the scale made it so, rather than blaming faces that were never asked for.
  if (entry.height < 1) {
    const std::string height = std::to_string(entry.height), base = std::to_string(entry.baseHeight);
    // The key holds the id and height, so the same font is reported again only at another height
    // below one. ReleaseAll leaves this set alone, so a new device doesn't repeat old reports.
    if (!fontTroubleReported_.insert("height\n" + std::to_string(entry.id) + "\n" + height).second) return false;
    // A scalable font of base 12 that came to 0 blames the scale; one declared 0 high, or not
    // scalable, blames the declaration.
    const std::string message =
        entry.scalable && entry.baseHeight >= 1
            ? "The font \"" + entry.name + "\" (" + base + " pixels high) is scaled to " + height +
                  " pixels: the font scale is too small, and text in this font is not drawn."
            : "The font \"" + entry.name + "\" is declared " + base +
                  " pixels high: text in this font is not drawn.";
    Lua::Warn("DXResourceCache::CreateFontFaces", message.c_str());
    return false;
  }
  // Fonts with the same family, height and weight share one pair of faces through shared_ptr, so a
  // face is closed only when its last font drops it.
  for (const auto& [id, other] : fontEntries_) {
    if (&other == &entry || !other.regular || other.height != entry.height || other.weight != entry.weight ||
        strcasecmp(other.face.c_str(), entry.face.c_str()) != 0)
      continue;
    entry.regular = other.regular;
    entry.bold = other.bold;
    return true;
  }
  platform::gfx::Device* device = sprite_ ? &sprite_->GetDevice() : nullptr;
  std::vector<platform::text::FaceFailure> failures;
  entry.regular = fonts_.Open(entry.face, entry.height, entry.weight, device, &failures);
  // Bold is the same family 300 heavier, so 400 asks for 700. It is tried only once the regular
  // face has opened.
  if (entry.regular) entry.bold = fonts_.Open(entry.face, entry.height, entry.weight + 300, device, &failures);
  // Called even on success, since a face may have failed before another one took its place.
  ReportFontTrouble(entry, failures, !entry.regular || !entry.bold);
  return entry.bold != nullptr;
}

void DXResourceCache::ReportFontTrouble(const FontEntry& entry,
                                        const std::vector<platform::text::FaceFailure>& failures, bool faceless) {
  constexpr const char* kModule = "DXResourceCache::CreateFontFaces";
  for (const platform::text::FaceFailure& failure : failures) {
    // Keyed by face and file rather than by font, so several fonts hitting the same bad file give
    // one warning.
    if (!fontTroubleReported_.insert("face\n" + failure.face + "\n" + failure.file).second) continue;
    const std::string message = "The font face \"" + failure.face + "\" (file " + failure.file +
                                ") cannot be opened: " + failure.reason +
                                ". Fonts that ask for it use the next best face instead.";
    Lua::Warn(kModule, message.c_str());
  }
  // Text is drawn (or not) by the family asked for, whatever font names it.
  if (!faceless || !fontTroubleReported_.insert("family\n" + platform::ToUpperAscii(entry.face)).second) return;
  const std::string message =
      "No face of the font family \"" + entry.face + "\" can be opened: text in its fonts is not drawn.";
  Lua::Warn(kModule, message.c_str());
}

void DXResourceCache::LoadInto(TextureEntry& entry) {
  // Cleared before loading, so without a loader the entry is left with no texture and blank info,
  // not the old picture.
  entry.texture.reset();
  entry.info = {};
  entry.released = false;
  if (loader_) entry.texture = loader_->Load(entry.name.c_str(), &entry.info);
}

TextureEntry* DXResourceCache::AddTexture(const std::string& name) {
  if (name.empty()) return nullptr;
  if (TextureEntry* known = textures_.AddRef(name)) {
    // Only a released entry is loaded again here. One whose load found no picture isn't retried on
    // each use; ReloadTexture or a new device does that.
    if (known->released && loader_) LoadInto(*known);
    return known;
  }
  auto entry = std::make_unique<TextureEntry>();
  entry->name = name;
  LoadInto(*entry);
  // Taken before Insert, because the unique_ptr may be empty once the registry owns the entry.
  TextureEntry* added = entry.get();
  textures_.Insert(entry);
  return added;
}

bool DXResourceCache::ReleaseTexture(const std::string& name) {
  // Matches AddTexture, which counts nothing for an empty name, so callers can pair the two
  // without checking.
  if (name.empty()) return true;
  TextureEntry* entry = textures_.Find(name);
  return entry && textures_.Release(entry);
}

bool DXResourceCache::ReloadTexture(const std::string& name) {
  if (!loader_) return false;
  TextureEntry* entry = textures_.Find(name);
  if (!entry) return false;
  // The entry is refilled in place with its count unchanged, so every holder of the pointer sees
  // the new picture.
  LoadInto(*entry);
  return true;
}

bool DXResourceCache::OnCreateDevice(Render::SpriteBackend& sprite, Render::TextureLoader* loader) {
  // Both pointers are set before the loops, because LoadInto and CreateFontFaces read them.
  sprite_ = &sprite;
  loader_ = loader;
  textures_.ResetCursor();
  while (TextureEntry* entry = textures_.Next()) LoadInto(*entry);
  for (auto& [id, entry] : fontEntries_) CreateFontFaces(entry);
  return true;
}

// Font atlases and textures are managed: they survive a reset.
bool DXResourceCache::OnResetDevice() { return true; }
bool DXResourceCache::OnLostDevice() { return true; }

bool DXResourceCache::OnDestroyDevice() {
  // Runs while sprite_ and loader_ are still set, so an override of ReleaseAll can use them.
  ReleaseAll();
  sprite_ = nullptr;
  loader_ = nullptr;
  return true;
}

bool DXResourceCache::ReleaseAll() {
  textures_.ResetCursor();
  while (TextureEntry* entry = textures_.Next()) {
    entry->texture.reset();
    entry->info = {};
    // Tells AddTexture to load this entry at its next use. Fonts have no such mark: their faces
    // return through OnCreateDevice, AddFont or a SetFontSize that changes the height.
    entry->released = true;
  }
  for (auto& [id, entry] : fontEntries_) {
    entry.regular.reset();
    entry.bold.reset();
  }
  return true;
}
