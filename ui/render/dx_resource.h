#pragma once
// The drawable element a control keeps per visual part: a picture (a
// texture of the resource cache, by name, with the part of it to show), the
// picture's colours per control state, and the text style: font, bold,
// format and text colours per state.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/rect.h"
#include "qvui/render/color_set.h"
#include "qvui/text/text_align.h"

struct lua_State;
struct TextureEntry;

namespace UI {
class ActionContext;
}
class DXResourceCache;

namespace platform::text {
class Font;
}

class DXResource {
 public:
  // Without a cache the element can hold no picture.
  explicit DXResource(DXResourceCache* cache = nullptr) : cache_(cache) {}
  // Copies take a use of the picture of their own.
  DXResource(const DXResource& other);
  DXResource& operator=(const DXResource& other);
  ~DXResource();

  // A new element showing `source` of the picture `image` (one use of it),
  // its colours and text style read from the table at `index`:
  // "renderStates" and "fontStates" ("normal" sets every state but disabled
  // and hidden; then "disabled", "mouseOver", "pressed"), "font" ("name",
  // default "UIFont", "bold", and the alignment words of Text::Align).
  static std::unique_ptr<DXResource> LoadFromLua(DXResourceCache& cache, lua_State* L, int index,
                                                 const std::string& image, const platform::IntRect& source);

  // A new picture name takes a use of its texture and gives up the old one;
  // the same name loads the picture again; an empty name changes nothing.
  void SetImage(const std::string& name);
  // The "setImage" action: its text as above, and its value, when it holds a
  // packed rectangle, as the source rectangle. True.
  static bool SetImage(const UI::ActionContext& context, DXResource& element);
  // Unknown colour sets and fonts change nothing (false).
  bool SetFontColorSet(int32_t colorSet);
  bool SetFontByName(const std::string& name);
  bool SetFormat(int32_t fontId, int32_t colorSet, Text::Align format, bool bold);
  // The face of its font, bold or regular by its bold flag; null without.
  platform::text::Font* GetD3DXFont() const;

  std::string image;
  platform::IntRect source;  // empty: the whole picture
  QVUIColorSet imageColors;
  TextureEntry* texture = nullptr;
  Text::Align format;
  bool bold = false;
  int32_t font = -1;
  QVUIColorSet fontColors;

  DXResourceCache* Cache() const { return cache_; }

 private:
  void TakeTexture();
  void ReleaseTexture();

  DXResourceCache* cache_ = nullptr;
};
