/*
 * Supplies the renderer with the current tick, the drawing of the scene stack, and the values and
 * text lines of the diagnostics overlay. Diagnostics uses the stack, cursor, viewport and input
 * without a check, so these must exist before it is called, while the players and the sound
 * manager may be absent.
 */
#include "shell/app_frame_source.h"

#include "qvui/text/dx_font.h"
#include "shell/engine_app.h"

uint32_t AppFrameSource::CurrentTick() { return app_.gameFlow.currentTick; }

void AppFrameSource::RenderHandlerTree() { app_.stack->RenderAll(); }

bool AppFrameSource::PaintsWholeBackBuffer() { return app_.viewport && app_.viewport->CoversBackBuffer(); }

bool AppFrameSource::DiagnosticsShown() { return app_.input->diagnosticsShown; }

DiagnosticsInfo AppFrameSource::Diagnostics() {
  DiagnosticsInfo info;
  info.playerName = app_.players ? app_.players->CurrentName() : std::string();
  info.sceneTitle = app_.stack->GetTitle();
  info.gameMilliseconds = app_.gameFlow.gameMilliseconds;
  info.cursorUiPoint = app_.cursor->MousePoint();
  info.viewportMousePoint = app_.viewport->MousePoint();
  info.storyDay = app_.gameFlow.day;
  info.minuteOfDay = app_.gameFlow.minuteOfDay;
  info.fastConversation = app_.input->fastConversation;
  // Each list is gathered only while its own switch is on and otherwise stays empty. The movie
  // manager must exist once its switch is on.
  if (app_.input->overlayMovieList) app_.movies->GetStatusLines(info.movieLines);
  if (app_.input->overlaySoundList && app_.sound) app_.sound->GetChannelList(info.soundLines);
  info.viewportRect = app_.viewport->ScreenRect();
  info.font = app_.diagFontNum;
  info.colorSet = app_.diagFontColor;
  return info;
}

int32_t AppFrameSource::WriteDiagnosticsLine(const std::string& text, int32_t font, int32_t colorSet,
                                             const platform::IntRect& rect, bool bold) {
  DXRenderer& renderer = app_.uiManager->Renderer();
  // The overlay is in back-buffer pixels, whatever the handler tree left.
  if (Render::SpriteBackend* sprite = renderer.Sprite()) sprite->SetTransform(platform::Matrix{});
  return DXFont::WriteToScreen(renderer, text, font, colorSet, rect, bold, 0);
}
