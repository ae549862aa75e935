#pragma once
// The text object: a block of laid-out text in a rectangle of the screen
// (captions, credits, notes, letters). Its text may be an autotext key; it
// can scroll at a constant speed and is done once the text has left its
// rectangle, reveal the text one visible character at a time, and draw a
// plain box with a one-pixel frame behind it.
//
//   credits = AR:Text{ onScreen = Rect:New(200, 100, 600, 500), text = "CREDITS",
//                      yVelocity = -20, font = { horzAlign = "center", wrap = true },
//                      OnDone = function(self) ... end }
//   letter = AR:Text{ onScreen = Rect:New(80, 80, 400, 120), text = "Dear <b>Ada</b>",
//                     useAutotext = false, revealAll = false, useBackground = true,
//                     font = { horzAlign = "left" } }
//   letter:RevealNext()   -- one more character, tags in front of it at once
//
// "yOffset" and "yVelocity" are in pixels (per second) downwards; "fontNum"
// and "fontColor" name a font and a colour set of the UI's font script. A
// background needs left-aligned, top-aligned, unwrapped text.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/types.h"
#include "platform/os/rect.h"
#include "qvui/text/dx_font.h"
#include "scene/ar.h"

class DXRenderer;

class TextAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.TextAR";
  // The box's margins round the text: as wide on the right as on the left, so
  // that no letter touches the frame.
  static constexpr int32_t kPadLeft = 4, kPadTop = 1, kPadRight = 4, kPadBottom = 2;
  static constexpr uint32_t kDefaultBackground = 0xFF10353C, kDefaultFrame = 0xFFFFFFFF;

  using TextLookup = std::function<std::optional<std::string>(const std::string& key)>;
  // Lays out and draws with the fonts and colour sets of `renderer` (none:
  // the object cannot be loaded); autotext keys are looked up in `lookup`.
  TextAR(UI::EventHandler& context, DXRenderer* renderer, TextLookup lookup);
  ~TextAR() override;

  const std::string& GetText() const { return text_; }
  const platform::IntRect& OnScreen() const { return onScreen_; }
  // Script values: downwards positive.
  double YOffset() const { return -yOffset_; }
  double YVelocity() const { return -yVelocity_; }
  // The box as a triangle strip (top-left, top-right, bottom-left,
  // bottom-right) and its frame as a line strip round it.
  const std::array<platform::gfx::ColoredVertex, 4>& BoxVertices() const { return box_; }
  const std::array<platform::gfx::ColoredVertex, 5>& FrameVertices() const { return frame_; }
  DXFont* Font() { return font_.get(); }

  // One more visible character with the tags in front of it; false when all
  // is shown or the object shows its whole text at once.
  bool RevealNext();

 protected:
  void EngRun() override;
  void EngRender() const override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State* L) override;
  void AddMethods(lua_State* L) override;

 private:
  static int RevealNextMethod(lua_State* L);
  // The text of `s` (an autotext key when useAutotext is set), given to the
  // font whole, or nothing while characters are revealed one by one.
  void SetText(const std::string& s);
  // The box and frame round the laid-out text at onScreen's top-left corner.
  void Layout();

  DXRenderer* renderer_;
  TextLookup lookup_;
  std::unique_ptr<DXFont> font_;
  std::string text_;
  platform::IntRect onScreen_{}, initialOnScreen_{};
  // Stored upwards: the negation of the script values.
  double yOffset_ = 0, yVelocity_ = 0;
  double initialYOffset_ = 0, initialYVelocity_ = 0;
  bool useAutotext_ = true;
  bool revealAll_ = true;
  size_t revealPosition_ = 0;
  uint32_t bgColor_ = kDefaultBackground;
  uint32_t frameColor_ = kDefaultFrame;
  bool useBackground_ = false;
  std::array<platform::gfx::ColoredVertex, 4> box_{};
  std::array<platform::gfx::ColoredVertex, 5> frame_{};
};
