#pragma once
// The UI library's resource cache: fonts and colour sets by number, and the
// textures of its pictures shared by name with use counts. It follows the
// device through creation, loss, reset and destruction. A device's loss or
// destruction releases only what lives on the device: font faces and
// textures go, the entries stay (a texture entry keeps its name and count,
// so the elements pointing at it stay valid) and are filled again when the
// device is made again.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/text/font.h"
#include "qvui/manager/colors_init_entry.h"
#include "qvui/manager/fonts_init_entry.h"
#include "qvui/render/color_set.h"
#include "qvui/render/named_registry.h"
#include "qvui/render/sprite_backend.h"
#include "qvui/render/texture_loader.h"

struct FontEntry {
  int32_t id = 0;
  std::string face;  // the family name
  std::string name;  // the name scripts and controls use
  std::shared_ptr<platform::text::Font> regular, bold;
  int32_t baseHeight = 0;  // as declared
  int32_t height = 0;      // now: baseHeight scaled when scalable
  int32_t weight = 400;
  bool scalable = false;
};

struct TextureEntry {
  std::string name;
  std::shared_ptr<const platform::gfx::Texture> texture;  // null while there is none
  Render::ImageInfo info;
  // Let go with the rest of the UI while a use of it lingered (a panel of
  // the old UI deleted later): loaded again when asked for again.
  bool released = false;
  const std::string& GetName() const { return name; }
};

class DXResourceCache {
 public:
  // Fonts are opened from `fonts`, which must outlive the cache.
  explicit DXResourceCache(platform::text::FontSystem& fonts);
  virtual ~DXResourceCache();
  DXResourceCache(const DXResourceCache&) = delete;
  DXResourceCache& operator=(const DXResourceCache&) = delete;

  // --- Fonts and colour sets ---------------------------------------------
  // Every font, then every colour set, in number order.
  void Init(const FontsInitTable& fonts, const ColorsInitTable& colors);
  // Replaces font `id`. Its height is trunc(fontScale * height) when
  // scalable; its faces are made when there is a device.
  void AddFont(int32_t id, const std::string& name, const std::string& face, int32_t height, int32_t weight,
               bool scalable);
  // Normal c0, disabled c1, hidden 0, focus c0, mouse over c2, pressed c3.
  void AddColorSet(int32_t id, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
  // A game's font file, for faces asked for by family name afterwards.
  bool AddFontFile(const std::string& path) { return fonts_.AddFontFile(path); }

  FontEntry* GetFont(int32_t id);
  const QVUIColorSet* GetColorSet(int32_t id) const;
  // The first font in number order whose name matches in any case.
  FontEntry* FindFontByName(const std::string& name);
  // Current height; 0 for an unknown font.
  int32_t GetFontHeight(int32_t id) const;
  // The bold or regular face; null for an unknown font or one without faces.
  platform::text::Font* GetD3DXFont(int32_t id, bool bold) const;
  // Every scalable font of that name (any case; every font for an empty
  // name) gets the height trunc(scale * baseHeight), and new faces when it
  // changed. With an empty name fontScale becomes `scale`. True when any
  // font changed.
  bool SetFontSize(float scale, const std::string& name);
  float FontScale() const { return fontScale_; }

  // --- Textures --------------------------------------------------------------
  // One more use of the texture `name`; a new entry (count 1) loads it,
  // and stays even when there is no such picture. Null for an empty name.
  TextureEntry* AddTexture(const std::string& name);
  // One use less; at 0 the entry goes. True for an empty name, false for an
  // unknown one.
  bool ReleaseTexture(const std::string& name);
  // Loads the picture again into its entry. False without a loader or for an
  // unknown name.
  bool ReloadTexture(const std::string& name);
  uint32_t TextureUseCount(const std::string& name) const { return textures_.UseCount(name); }

  // --- Device ----------------------------------------------------------------
  // Keeps the sprite and the loader, loads every texture entry and makes
  // every font's faces.
  virtual bool OnCreateDevice(Render::SpriteBackend& sprite, Render::TextureLoader* loader);
  virtual bool OnResetDevice();
  virtual bool OnLostDevice();
  // ReleaseAll, then forgets the sprite and the loader.
  virtual bool OnDestroyDevice();
  // Releases every texture and every font face; the entries stay, and a
  // texture asked for again (AddTexture) is loaded again.
  virtual bool ReleaseAll();

  Render::SpriteBackend* Sprite() const { return sprite_; }

 private:
  bool CreateFontFaces(FontEntry& entry);
  // Says, once each, which faces could not be opened and when a font has no
  // face at all.
  void ReportFontTrouble(const FontEntry& entry, const std::vector<platform::text::FaceFailure>& failures,
                         bool faceless);
  void LoadInto(TextureEntry& entry);

  platform::text::FontSystem& fonts_;
  std::map<int32_t, FontEntry> fontEntries_;
  std::set<std::string> fontTroubleReported_;
  std::map<int32_t, QVUIColorSet> colorSets_;
  NamedRegistry<TextureEntry> textures_;
  float fontScale_ = 1.0f;
  Render::TextureLoader* loader_ = nullptr;
  Render::SpriteBackend* sprite_ = nullptr;
};
