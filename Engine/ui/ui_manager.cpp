#include "ui/ui_manager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/output_buffer.h"
#include "platform/gfx/device.h"
#include "save/load_save.h"
#include "save/savable_chunk_store.h"
#include "ui/load_save_ui.h"

namespace {

template <class F>
void Call(const F& function) {
  if (function) function();
}

}  // namespace

void UIManager::VisibleMapImpl::Set(const char* name, UI::Action::Type type) {
  const std::string key = name ? name : "";
  auto [first, last] = records_.equal_range(key);
  if (std::any_of(first, last, [type](const auto& entry) { return entry.second == type; })) return;
  records_.emplace_hint(last, key, type);
}

UIManager::UIManager(CLoadSave* loadSave, UIManagerHost host, EngineUIHost engineHost,
                     UITextureLoader::SurfaceSource surfaces, std::unique_ptr<platform::text::FontSystem> fonts)
    : Savable(loadSave),
      ManagerImpl(std::move(fonts)),
      host_(std::move(host)),
      engineHandler_(*this, std::move(engineHost)),
      textureLoader_(std::move(surfaces)) {
  for (const auto& [name, code] : EngineUIHandler::Codes()) RegisterHandler(name, &engineHandler_);
  if (!loadSave) return;
  for (const char* name : CLoadSave::kReceiverNames) RegisterHandler(name, loadSave);
  textureLoader_.RegisterProvider(CLoadSave::kThumbnailTexture, [this, loadSave](Render::ImageInfo* info) {
    return ThumbnailTexture(*loadSave, info);
  });
}

std::shared_ptr<const platform::gfx::Texture> UIManager::ThumbnailTexture(CLoadSave& loadSave,
                                                                          Render::ImageInfo* info) const {
  if (!device_) return nullptr;
  const std::optional<CapturedImage> picture = loadSave.GetThumbnailPicture();
  std::shared_ptr<const platform::gfx::Texture> texture = picture ? MakeThumbnailTexture(*device_, *picture) : nullptr;
  if (!texture) return nullptr;
  if (info) {
    info->width = picture->width;
    info->height = picture->height;
  }
  return texture;
}

UIManager::~UIManager() { DeletePanels(); }

bool UIManager::TakeAction(const UI::ActionContext& context) {
  // Past the bound, every action is dropped until the outermost one has been
  // taken: a receiver that sends twice for each action it takes would
  // otherwise branch out without end below the bound.
  if (nestedActions_ >= kMaxNestedActions || droppedActions_ > 0) {
    const std::string victim = context.GetVictim();
    if (droppedActions_++ == 0) {
      firstDropped_ = victim;
      otherDropped_.clear();
      moreDropped_ = false;
    } else if (victim != firstDropped_ &&
               std::find(otherDropped_.begin(), otherDropped_.end(), victim) == otherDropped_.end()) {
      if (otherDropped_.size() < kOtherDroppedNamed) otherDropped_.push_back(victim);
      else moreDropped_ = true;
    }
    return false;
  }
  bool taken = false;
  {
    // Counted down also when a script error unwinds through the call; an
    // error that unwinds the outermost call takes the dropped actions'
    // warning with it.
    struct Nesting {
      Nesting(int& counter, int64_t& dropped) : count(counter), dropped(dropped) { ++count; }
      ~Nesting() {
        if (--count == 0 && std::uncaught_exceptions() > unwinding) dropped = 0;
      }
      int& count;
      int64_t& dropped;
      const int unwinding = std::uncaught_exceptions();
    } nesting(nestedActions_, droppedActions_);
    // The receiver's script may end streams, its own scene's too: they go once
    // the action has been taken, not under the script that is running.
    UI::DeletionHold hold;
    auto found = receivers_.find(context.GetVictim());
    if (found == receivers_.end()) {
      taken = TakePanelAction(context);
    } else {
      taken = found->second->TakeAction(context);
      // A receiver whose own sending was dropped may refuse for that; the
      // warning on the dropped actions says what went wrong.
      if (!taken && droppedActions_ == 0 && ErrorReporting::DebugOutput())
        ReportWarning("UI Manager", Format("Tried to apply invalid action to object \"%s\"", context.GetVictim()));
    }
  }
  // Said once the nesting has unwound, so that the warning's own actions
  // (the error dialog's text and its showing) are taken.
  if (nestedActions_ == 0 && droppedActions_ > 0) {
    const int64_t dropped = std::exchange(droppedActions_, 0);
    const std::string victim = std::move(firstDropped_);
    firstDropped_.clear();
    std::string message = Format("Action sent to \"%s\" dropped: actions sent while taking actions nest more than "
                                 "%d deep",
                                 victim.c_str(), kMaxNestedActions);
    if (dropped > 1) {
      message += Format(" (%lld actions dropped until the first had been taken", static_cast<long long>(dropped));
      // Actions to other receivers sent meanwhile went too: each is named.
      for (size_t i = 0; i < otherDropped_.size(); ++i)
        message += (i == 0 ? ", among them actions sent to \"" : ", \"") + otherDropped_[i] + "\"";
      if (moreDropped_) message += " and to other receivers";
      message += ")";
    }
    otherDropped_.clear();
    moreDropped_ = false;
    ReportWarning("UI Manager", message);
  }
  return taken;
}

bool UIManager::RegisterHandler(const std::string& name, UI::CanTakeAction* receiver) {
  if (!receiver) return false;
  return receivers_.emplace(name, receiver).second;
}

UI::CanTakeAction* UIManager::SetHandler(const std::string& name, UI::CanTakeAction* receiver) {
  auto found = receivers_.find(name);
  if (found == receivers_.end()) {
    if (receiver) receivers_.emplace(name, receiver);
    return nullptr;
  }
  UI::CanTakeAction* former = found->second;
  if (receiver) found->second = receiver;
  else receivers_.erase(found);
  return former;
}

void UIManager::UnregisterHandler(const std::string& name, UI::CanTakeAction* receiver) {
  auto found = receivers_.find(name);
  if (found != receivers_.end() && found->second == receiver) receivers_.erase(found);
}

bool UIManager::ResetUI(const std::string& dataName, bool saveCurrent) {
  if (saveCurrent) OnSave("");
  Call(host_.endPlayerUIStream);
  ManagerImpl::ResetUI();
  Call(host_.panelsDeleted);
  Call(host_.loadFontData);
  Call(host_.beginPlayerUIStream);
  Call(host_.resendWatched);
  playerDataName_ = dataName;
  OnLoad();
  return true;
}

bool UIManager::OnCreateDevice(platform::gfx::Device& device, D3D9Sprite& sprite) {
  device_ = &device;
  sprite_ = std::make_unique<UISpriteBackend>(device, sprite);
  // The fonts the last UI reset loaded get their faces on this device; the
  // font script runs only with a UI reset.
  const bool ready = Init(*sprite_, &textureLoader_);
  Call(host_.applyRootTransform);
  return ready;
}

bool UIManager::OnResetDevice() {
  const bool reset = ManagerImpl::OnResetDevice();
  Call(host_.applyRootTransform);
  return reset;
}

bool UIManager::OnDestroyDevice() {
  const bool destroyed = ManagerImpl::OnDestroyDevice();
  sprite_.reset();
  device_ = nullptr;
  return destroyed;
}

void UIManager::OnSave(const std::string&) {
  SavableChunkStore* store = Store();
  if (!store) return;
  VisibleMapImpl map;
  if (!SaveState(map)) {
    store->RemoveChunk(ChunkName());
    return;
  }
  auto chunk = std::make_unique<OutputBuffer>("UIManager");
  *chunk << static_cast<int32_t>(map.Size());
  for (const auto& [name, type] : map.Entries()) *chunk << name << static_cast<int32_t>(type);
  store->SetChunk(std::move(chunk), ChunkName());
}

void UIManager::OnLoad() {
  SavableChunkStore* store = Store();
  OutputBuffer* chunk = store ? store->GetChunk(ChunkName()) : nullptr;
  if (!chunk) return;
  VisibleMapImpl map;
  {
    MemIterator in(*chunk, "UIManager");
    // A record is at least a name's length and a type.
    const int32_t count = ReadRecordCount(in, 4 + 4);
    for (int32_t i = 0; i < count; ++i) {
      const std::string name = in.ReadString();
      const int32_t type = in.ReadInt();
      map.Set(name.c_str(), static_cast<UI::Action::Type>(type));
    }
  }
  for (const auto& [name, type] : map.Entries())
    TakePanelAction(UI::ActionContext(UI::Action(UI::Event::LoadGame, type, name.c_str(), "LoadGame"), -1.0));
}

UI::EventHandler* UIManager::GetParentHandler(lua_State* L) {
  return host_.parentHandler ? host_.parentHandler(L) : nullptr;
}

lua_State* UIManager::ScriptState(lua_State* L) {
  lua_State* home = host_.scriptState ? host_.scriptState(L) : nullptr;
  return home ? home : L;
}

void UIManager::NotifyMouseOverPanel() { Call(host_.mouseOverPanel); }

void UIManager::ReportScriptError(const std::string& message) { ReportWarning("UI Manager", message); }

void UIManager::ReportPanelMistake(const std::string& message) { ReportScriptMistake("UI Manager", message); }
