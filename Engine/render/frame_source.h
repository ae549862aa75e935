#pragma once
// What the renderer asks of the rest of the engine while it draws a frame:
// the game-flow tick, the handler tree, and the diagnostics overlay's
// switch, values and text.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/point.h"
#include "platform/os/rect.h"

// The values the diagnostics overlay shows.
struct DiagnosticsInfo {
  std::string playerName;
  std::string sceneTitle;
  int32_t gameMilliseconds = 0;
  platform::IntPoint cursorUiPoint;
  platform::IntPoint viewportMousePoint;
  int32_t storyDay = 0;
  int32_t minuteOfDay = 0;
  bool fastConversation = false;
  // Filled only while their lists are switched on.
  std::vector<std::string> movieLines;
  std::vector<std::string> soundLines;
  // The status lines stop once a line ends at or below its bottom.
  platform::IntRect viewportRect;
  // The boot values "diagFontNum" and "diagFontColor".
  int32_t font = 0;
  int32_t colorSet = 0;
};

class FrameSource {
 public:
  // The game-flow record's current tick in milliseconds.
  virtual uint32_t CurrentTick() = 0;
  // Every handler of the tree, back to front.
  virtual void RenderHandlerTree() = 0;
  virtual bool DiagnosticsShown() = 0;
  virtual DiagnosticsInfo Diagnostics() = 0;
  // Draws one overlay line, aligned left and top in `rect`; answers the
  // height drawn (0 while there is no text to draw with).
  virtual int32_t WriteDiagnosticsLine(const std::string& text, int32_t font, int32_t colorSet,
                                       const platform::IntRect& rect, bool bold) = 0;
  // Whether the handler tree paints every pixel of the back buffer opaquely
  // (a viewport that fills it), so the frame needs no clear first.
  virtual bool PaintsWholeBackBuffer() { return false; }

 protected:
  ~FrameSource() = default;
};
