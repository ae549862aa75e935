#pragma once
// A panel's one-line text entry: code-page-1252 bytes with a caret, a
// selection (from the anchor selStart to the caret), horizontal scrolling
// by the first visible character, insert and overwrite modes, word moves,
// copy, cut and paste through the dialog host's clipboard, and a blinking
// caret. Its text is measured and drawn in element 0's font, without markup.
//
// Events: "editboxChange" when the user changed the text (and after copy,
// cut or paste by keys), "editboxString" on Enter; both report the text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/os/rect.h"
#include "qvui/controls/control.h"

namespace platform::text {
class Font;
}

namespace UI {

class EditBox : public Control {
 public:
  // Seconds on some steady clock.
  using Clock = std::function<double()>;
  static constexpr double kBlinkPeriod = 0.53;
  // The caret's width in overwrite mode at the end of the text.
  static constexpr int32_t kOverwriteCaretAtEnd = 8;

  // `clock` times the caret's blink; the UI clock when empty.
  explicit EditBox(QVDialog* dialog, Clock clock = {});

  Event::Type GetDefaultEvent() const override { return Event::EditboxChange; }
  // Edit box events report the text (value 0).
  bool GetEventData(Event::Type event, double& value, std::string& text) override;
  // The common keys, with the font's "horzAlign" set to "left" first (the
  // script's table is changed), then "selectedTextColor",
  // "selectedTextBackColor", "caretColor" (colours; other types are
  // ignored) and "spacing".
  bool Load(lua_State* L, int index) override;
  // "addText", "setText" (value != 0 selects the new text), "cycleFocus",
  // then the common actions.
  bool HandleAction(const ActionContext& context) override;

  void Render(const platform::Matrix& world, float elapsed) override;
  bool HandleChar(uint32_t character) override;
  bool HandleKeyboard(uint32_t message, uint32_t key, int64_t lparam) override;
  bool HandleMouse(uint32_t message, int32_t x, int32_t y) override;
  void OnFocusIn() override;
  // A drag ends with the focus.
  void OnFocusOut() override;
  void UpdateRects() override;

  // The text, the caret at its end; everything selected or nothing.
  void SetText(std::string text, bool selectAll);
  // Caret := p clamped to the text, then scrolled so that the caret lies
  // inside the text rectangle.
  void PlaceCaret(int64_t p);
  // Erases the selected bytes; the caret at their start, no selection.
  void EraseSelection();
  void ResetCaretBlink();
  // Nothing without a selection or clipboard; false when nothing was put on
  // the clipboard.
  bool CopyToClipboard();
  // Inserts the clipboard's text at the caret, replacing the selection;
  // control characters (below 32) are dropped. False when nothing was
  // pasted.
  bool PasteFromClipboard();
  // Copies, then erases the selection.
  void CutToClipboard();

  const std::string& GetText() const { return text_; }
  int32_t Caret() const { return caret_; }
  int32_t SelStart() const { return selStart_; }
  bool HasSelection() const { return selStart_ != caret_; }
  int32_t FirstVisible() const { return firstVisible_; }
  bool Overwrite() const { return overwrite_; }
  bool CaretOn() const { return caretOn_; }
  bool Dragging() const { return mouseDrag_; }
  int32_t Spacing() const { return spacing_; }
  const platform::IntRect& TextRect() const { return textRect_; }
  uint32_t TextColor() const { return textColor_; }
  uint32_t SelectedTextColor() const { return selectedTextColor_; }
  uint32_t SelectionBackColor() const { return selectionBackColor_; }
  uint32_t CaretColor() const { return caretColor_; }

  // Whether the byte is a letter or digit of code page 1252: words start
  // where one follows anything else.
  static bool IsWordChar(unsigned char c);
  // The start of the word at or before `from` - 1 (0 when none), and of the
  // next word after `from` (the length when none).
  static int32_t PreviousWordStart(std::string_view text, int32_t from);
  static int32_t NextWordStart(std::string_view text, int32_t from);

 private:
  double Now() const;
  platform::text::Font* MeasuringFont() const;
  // Width of n bytes of the text from `from`; 0 without a font.
  int32_t Width(int32_t from, int32_t n) const;
  // The position under x, or -1 outside the text rectangle.
  int32_t PositionAt(int32_t x, int32_t y) const;
  void Changed();
  void InsertAtCaret(std::string_view bytes);

  std::string text_;
  int32_t spacing_ = 0;
  platform::IntRect textRect_;
  Clock clock_;
  double blinkPeriod_ = kBlinkPeriod;
  double lastBlink_ = 0;
  bool caretOn_ = true;
  bool mouseDrag_ = false;
  int32_t caret_ = 0;
  bool overwrite_ = false;
  int32_t selStart_ = 0;
  int32_t firstVisible_ = 0;
  uint32_t textColor_ = 0xFF101010;
  uint32_t selectedTextColor_ = 0xFFFFFFFF;
  uint32_t selectionBackColor_ = 0xFF000000;
  uint32_t caretColor_ = 0xFF000000;
};

}  // namespace UI
