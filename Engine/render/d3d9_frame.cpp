// The renderer's frame: clear, the handler tree, the diagnostics overlay,
// present; the frames-per-second figure; screenshots.

#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/image/encode.h"
#include "platform/image/picture.h"
#include "render/d3d9.h"
#include "render/frame_source.h"
#include "render/screenshot_files.h"

using platform::IntRect;

namespace {

constexpr int32_t kOverlayLeft = 6;
constexpr int32_t kOverlayRight = 606;
constexpr int32_t kOverlayTop = 6;
// The height of a line's rectangle, not the spacing: the next line starts lower by what
// WriteDiagnosticsLine returns.
constexpr int32_t kOverlayLineHeight = 50;
constexpr uint32_t kFpsPeriodMs = 1000;

}  // namespace

// Returns false when there is no device or a lost one could not be brought back; a failed Present
// still returns true.
bool D3D9::RenderFrame(FrameSource& source) {
  if (!device_) return false;
  if ((lost_ || device_->NeedsReset()) && !TestCooperativeLevel()) return false;

  // Counted after the device checks, so skipped frames do not raise the figure.
  ++framesSinceMark_;
  const uint32_t now = source.CurrentTick();
  const uint32_t elapsed = now - fpsMark_;  // unsigned: the tick may wrap
  // Strictly more than a period: at 1000 ms nothing changes, while 5 frames in 1001 ms give 5 /
  // 1.001. The division uses the real elapsed time, so a late frame does not skew the figure.
  if (elapsed > kFpsPeriodMs) {
    fps_ = framesSinceMark_ / (elapsed * 0.001);
    framesSinceMark_ = 0;
    fpsMark_ = now;
  }

  device_->SetRenderTarget(nullptr);
  // A clear that the picture paints over costs a pass over the whole frame for nothing.
  if (!source.PaintsWholeBackBuffer()) device_->Clear(clearColor_);
  BeginSpriteAlpha();
  source.RenderHandlerTree();
  // After the tree so that the overlay lies on top, and before End so that its text still falls
  // within the begun sprite.
  DrawDiagnostics(source);
  sprite_->End();
  // The loss is announced here, and the reset is left to the check at the start of the next frame.
  if (!device_->Present() && device_->NeedsReset()) OnLostDevice();
  return true;
}

void D3D9::DrawDiagnostics(FrameSource& source) {
  if (!source.DiagnosticsShown()) return;
  const DiagnosticsInfo info = source.Diagnostics();
  int32_t top = kOverlayTop;
  IntRect rect;
  auto write = [&](const std::string& text, bool bold) {
    rect = {kOverlayLeft, top, kOverlayRight, top + kOverlayLineHeight};
    top += source.WriteDiagnosticsLine(text, info.font, info.colorSet, rect, bold);
  };

  write(Format("%s  %s", info.playerName.c_str(), info.sceneTitle.c_str()), true);
  const int32_t ms = info.gameMilliseconds;
  write(Format("E%02hd:%02hd:%02hd Fps%-5.1f", static_cast<short>(ms / 3600000), static_cast<short>(ms / 60000 % 60),
               static_cast<short>(ms / 1000 % 60), fps_),
        false);
  write(Format("UI pt: %3d %3d, VP pt: %3d, %3d", info.cursorUiPoint.x, info.cursorUiPoint.y, info.viewportMousePoint.x,
               info.viewportMousePoint.y),
        false);
  write(Format("P%02hd:%02hd:%02hd  %s", static_cast<short>(info.storyDay), static_cast<short>(info.minuteOfDay / 60),
               static_cast<short>(info.minuteOfDay % 60), info.fastConversation ? " Fast Convo" : ""),
        false);
  for (const std::vector<std::string>* lines : {&info.movieLines, &info.soundLines})
    for (const std::string& line : *lines) {
      // rect still holds the line written last, so a line may cross the viewport's bottom but none
      // follows it. The return leaves both lists.
      if (rect.bottom >= info.viewportRect.bottom) return;
      write(line, false);
    }
}

bool D3D9::SaveScreenshot(const std::string& folder) {
  if (!device_) return false;
  platform::image::Picture picture;
  platform::gfx::Size size;
  if (!device_->ReadPresentedFrame(picture.pixels, size)) return false;
  picture.width = size.width;
  picture.height = size.height;
  std::string jpeg;
  std::string error;
  if (!platform::image::EncodeJpeg(picture, platform::image::kScreenshotJpegQuality, jpeg, &error)) {
    WriteDebugLog("Screenshot not encoded: " + error);
    return false;
  }
  const int32_t number = WriteNextScreenshot(folder, screenshotCount_, jpeg);
  if (number == 0) {
    WriteDebugLog("Screenshot not written in " + folder);
    return false;
  }
  // Kept only after a successful write, so a failure leaves the count as it was.
  screenshotCount_ = number;
  WriteDebugLog("Screenshot saved: " + ScreenshotFileName(number));
  return true;
}
