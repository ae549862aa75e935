#pragma once
// What the renderer draws each frame, from the application's managers: the
// scene stack's handler tree and the diagnostics overlay's values.

#include "render/frame_source.h"

class CEngineApp;

class AppFrameSource final : public FrameSource {
 public:
  explicit AppFrameSource(CEngineApp& app) : app_(app) {}

  uint32_t CurrentTick() override;
  void RenderHandlerTree() override;
  bool DiagnosticsShown() override;
  DiagnosticsInfo Diagnostics() override;
  // In the UI library's font and colour set of those numbers; 0 when either
  // does not exist.
  int32_t WriteDiagnosticsLine(const std::string& text, int32_t font, int32_t colorSet, const platform::IntRect& rect,
                               bool bold) override;
  bool PaintsWholeBackBuffer() override;

 private:
  CEngineApp& app_;
};
