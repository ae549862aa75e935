#pragma once
// What a scene context asks of the rest of the engine, as plain functions the
// application fills in. Every member may be left empty: an empty action does
// nothing and an empty query answers nothing (false, no text).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/os/rect.h"
#include "qvui/actions/action_context.h"
#include "qvui/actions/can_take_action.h"
#include "qvui/handlers/event_handler.h"
#include "render/surface.h"
#include "save/captured_image.h"
#include "scene/ref_file.h"

class CMovieProcessor;
class DXRenderer;
struct SummaryShared;
class CaptionBoard;
class SoundPlayer;

namespace Scene {

struct ContextHost {
  // The UI manager's receivers of actions by name. Registering keeps a name
  // that is taken as it is and answers false; replacing takes the name from
  // whoever holds it; unregistering removes only this receiver's entry.
  std::function<bool(const std::string& name, UI::CanTakeAction* receiver)> registerReceiver;
  std::function<void(const std::string& name, UI::CanTakeAction* receiver)> replaceReceiver;
  std::function<void(const std::string& name, UI::CanTakeAction* receiver)> unregisterReceiver;
  // Destroys the UI panels that hang below `parent`, front first.
  std::function<void(UI::EventHandler& parent)> destroyPanelsBelow;

  // The debug console's watch dialog.
  std::function<bool()> watchDialogShown;
  std::function<void(int32_t id, const std::string& text)> setWatchText;
  std::function<void(int32_t id)> deleteWatch;

  // "Message": the engine UI manager's dispatch (true when a receiver took
  // the action), the text of an autotext key, and the control whose event
  // script is running (empty outside one).
  std::function<bool(const UI::ActionContext& action)> takeAction;
  std::function<std::optional<std::string>(const std::string& key)> autotext;
  std::function<std::string()> topMessageSender;

  // What scene objects make their pictures in; null: no device (no picture
  // is loaded).
  std::function<SurfaceContextPtr()> surfaces;
  // The movies that scene objects load by name; null: none is loaded.
  std::function<CMovieProcessor*()> movieProcessor;
  // The shared reference pictures of scene objects and "Ref" objects; null:
  // none (taking a picture is then a fatal error; giving one back does
  // nothing, the pictures having gone with the cache).
  std::function<RefFile::Cache*()> refCache;
  // What the scene's Summary shares with every other; null: nothing (no node
  // rectangle, no facade picture).
  std::function<SummaryShared*()> summaryShared;
  // The sound manager and the closed captions scene objects use; null: none.
  std::function<SoundPlayer*()> sound;
  std::function<CaptionBoard*()> captions;
  // Polls the sound system (a scene making many objects keeps its streams fed).
  std::function<void()> pollSound;
  // The UI's renderer, whose fonts and colour sets text objects lay out and
  // draw with; null: none (no text object can be made).
  std::function<DXRenderer*()> textRenderer;
  // The viewport's picture as it was last drawn.
  std::function<std::optional<CapturedImage>()> captureViewport;

  // The game's flags (an unknown name only warns), and the viewport's
  // rectangle in its own pixels, (0, 0, width, height).
  std::function<void(const std::string& name, bool value)> setFlag;
  std::function<platform::IntRect()> viewportRect;
  // The screen (the design space) in the viewport's pixels: where the mouse
  // points that scene objects of a viewport stream get can lie.
  std::function<platform::IntRect()> screenInViewport;
};

}  // namespace Scene
