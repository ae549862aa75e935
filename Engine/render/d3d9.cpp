/*
 * Makes the drawing device, keeps its settings and carries the registered device objects through
 * its creation, loss, reset and destruction. Init and RecreateDevice both end in StartDevice,
 * which reads the limits, builds the sprite, fills the shared surface context and tells the
 * objects. A loss goes through OnLostDevice and OnResetDevice, and falls back to a new device when
 * the reset fails. Surfaces share one context object that is changed in place, so its holders see
 * a new device, or none, without being handed another pointer.
 */
#include "render/d3d9.h"

#include <algorithm>

#include "base/errors.h"
#include "platform/os/text.h"
#include "render/bink_movie.h"
#include "render/device_object.h"
#include "render/letterbox.h"
#include "render/surface.h"

using platform::IntRect;
using platform::gfx::Filter;
using platform::gfx::Size;
using platform::gfx::SpriteMode;

namespace {

D3D9* g_current = nullptr;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* FilterName(Filter filter) { return filter == Filter::Linear ? "Linear" : "Point"; }

}  // namespace

D3D9::D3D9() : surfaces_(std::make_shared<SurfaceContext>()) { g_current = this; }

D3D9::~D3D9() {
  Shutdown();
  // Destroying an older renderer must not unregister a newer one that has taken its place.
  if (g_current == this) g_current = nullptr;
}

D3D9* D3D9::Current() { return g_current; }

template <class Tell>
void D3D9::TellDeviceObjects(Tell tell) {
  // A notice may add or remove objects, which would invalidate iterators into the live list, so
  // the loop walks a copy. The search compares addresses only, so an object deleted after leaving
  // the list is never dereferenced.
  const std::vector<DeviceObject*> snapshot = deviceObjects_;
  for (DeviceObject* object : snapshot)
    if (std::find(deviceObjects_.begin(), deviceObjects_.end(), object) != deviceObjects_.end()) tell(*object);
}

// Only stores values. The texture limit and the stretch mode take effect when a device is next
// made, vertical sync also at the next reset.
void D3D9::Configure(const RendererConfig& config) {
  clearColor_ = config.clearColor;
  verticalSync_ = config.verticalSync;
  settings_.stretchMode = config.stretchMode;
  maxTextureDimension_ = config.maxTextureDimension;
}

bool D3D9::Init(const DeviceFactory& create, bool windowed, SurfaceCache& surfaceCache) {
  create_ = create;
  // Kept as a plain pointer and used again whenever a device is made, so the cache must outlive
  // the device's use here.
  surfaceCache_ = &surfaceCache;
  settings_.windowed = windowed;
  std::string error;
  // An empty factory counts as a failed creation, with no error text.
  device_ = create_ ? create_(&error) : nullptr;
  if (!device_) {
    WriteDebugLog("Device creation failed: " + error);
    FatalError("D3D9::Init", "Could not create Direct3D Device");
  }
  StartDevice();
  return true;
}

void D3D9::StartDevice() {
  device_->SetVerticalSync(verticalSync_);
  // Comes before the sprite and the surface context, which are both given the limits found here.
  ReadCapabilities();
  sprite_ = std::make_unique<D3D9Sprite>(*device_, settings_);
  AdoptBackBuffer();
  // An object that loads pictures while it is told (the UI's, through the
  // surface cache) must find them made on this device.
  *surfaces_ = {device_.get(), sprite_.get(), surfaceCache_, {settings_.maxTextureWidth, settings_.maxTextureHeight}};
  // Results are not looked at: an object that failed simply has nothing to draw.
  TellDeviceObjects([this](DeviceObject& object) { object.OnCreateDevice(*device_, *sprite_); });
  if (!BinkMovie::TestSurfaceTypes(*device_))
    FatalError("D3D9::Init", "Could not initialize movies: surface type unsupported");
  InitDeviceObjects();
}

void D3D9::RecreateDevice() {
  WriteDebugLog("The device could not be reset: making it again");
  // The old device goes before the new one is made. The object list survives this, so StartDevice
  // tells the same objects again.
  ReleaseDevice();
  std::string error;
  device_ = create_ ? create_(&error) : nullptr;
  if (!device_) {
    WriteDebugLog("Device creation failed: " + error);
    FatalError("OnResetDevice", "Driver Internal Error");
  }
  StartDevice();
}

void D3D9::ReadCapabilities() {
  const std::string description = device_->Description();
  WriteDebugLog("Video Adapter: " + description);
  const std::string upper = platform::ToUpperAscii(description);
  WriteDebugLog("Direct3D Capabilities:");
  const Size hardware = device_->HardwareMaxTextureSize();
  settings_.maxTextureWidth = hardware.width;
  settings_.maxTextureHeight = hardware.height;
  WriteDebugLog(Format("    MaxTextureSize - (%d x %d)", hardware.width, hardware.height));
  // A configured limit wins over the adapter rule: 4096 stays 4096 on an adapter matching X1,
  // where 0 would become 2048. The limit can only lower: hardware of 1024 stays at 1024.
  int32_t limit = maxTextureDimension_;
  // Adapters of that family draw large textures badly.
  if (limit == 0 && Contains(upper, "X1")) limit = 2048;
  if (limit != 0) {
    settings_.maxTextureWidth = std::min(settings_.maxTextureWidth, limit);
    settings_.maxTextureHeight = std::min(settings_.maxTextureHeight, limit);
    WriteDebugLog(
        Format("    Modified MaxTextureSize - (%d x %d)", settings_.maxTextureWidth, settings_.maxTextureHeight));
  }
  WriteDebugLog("    Dynamic Textures: Yes");
  WriteDebugLog("    Stretch from Texture: Yes");
  // Every backend filters linearly; the identity still copies texel for pixel.
  settings_.stretchRectFilter = Filter::Linear;
  settings_.textureFilter = Filter::Linear;
  WriteDebugLog(std::string("    StretchRect Filter: ") + FilterName(settings_.stretchRectFilter));
  WriteDebugLog(std::string("    Texture Filter: ") + FilterName(settings_.textureFilter));
  // Mode 0 forces the texture and 1 the copy; any other value, such as the default -1, lets the
  // adapter's name decide.
  if (settings_.stretchMode == 0)
    settings_.textureRenderTarget = true;
  else if (settings_.stretchMode == 1)
    settings_.textureRenderTarget = false;
  else
    settings_.textureRenderTarget = !Contains(upper, "UNICHROME");
}

bool D3D9::InitDeviceObjects() {
  *surfaces_ = {device_.get(), sprite_.get(), surfaceCache_, {settings_.maxTextureWidth, settings_.maxTextureHeight}};
  TellDeviceObjects([](DeviceObject& object) { object.OnResetDevice(); });
  // Cleared after the notices, so during a recovery IsLost is still true while the objects restore
  // themselves.
  lost_ = false;
  return true;
}

void D3D9::AdoptBackBuffer() {
  const Size back = device_->BackBufferSize();
  settings_.gameRect =
      settings_.windowed ? IntRect{0, 0, back.width, back.height} : LetterboxGameRect(back.width, back.height);
  // Windowed mode leaves the mouse alone here; SetGameRect is what lets it go.
  if (!settings_.windowed && confineCursor_) confineCursor_(&settings_.gameRect);
}

bool D3D9::FollowWindowSize(Size window) {
  if (!device_ || window.width <= 0 || window.height <= 0) return false;
  // A lost device is reset even when the size already matches. The window's size is only compared,
  // not passed on to the reset.
  if (device_->BackBufferSize() == window && !lost_) return true;
  return OnResetDevice(settings_.windowed);
}

bool D3D9::OnLostDevice() {
  if (!device_) return true;
  TellDeviceObjects([](DeviceObject& object) { object.OnLostDevice(); });
  // The sprite ends after the notices, so it is still there while the objects let go of their
  // resources.
  sprite_->End();
  lost_ = true;
  return true;
}

bool D3D9::OnResetDevice(bool windowed) {
  if (!device_) return false;
  // Direct3D 9 refuses a reset while default pool resources exist, so the objects must have
  // released theirs first.
  if (!lost_) OnLostDevice();
  settings_.windowed = windowed;
  device_->SetVerticalSync(verticalSync_);
  if (device_->Reset()) {
    // Comes before the objects are told, so they find the new game rectangle.
    AdoptBackBuffer();
    return InitDeviceObjects();
  }
  // Trying the reset again every frame would leave the game without a
  // picture for good: a device made anew brings everything back.
  RecreateDevice();
  return true;
}

bool D3D9::TestCooperativeLevel() {
  if (!device_) return true;
  if (!lost_ && !device_->NeedsReset()) return true;
  // Sets the lost flag, so OnResetDevice does not send the loss notice a second time.
  if (!lost_) OnLostDevice();
  return OnResetDevice(settings_.windowed);
}

bool D3D9::ReleaseDevice() {
  if (!device_) return true;
  // The order matters: objects let go while the device still exists, the context is emptied so
  // that surfaces no longer reach it, and the sprite, built on the device, goes before it.
  TellDeviceObjects([](DeviceObject& object) { object.OnDestroyDevice(); });
  *surfaces_ = {};
  sprite_.reset();
  device_.reset();
  return true;
}

void D3D9::Shutdown() {
  ReleaseDevice();
  deviceObjects_.clear();
}

// The list does not own its objects and does not look for duplicates: one added twice is told
// twice, and a removal takes out one entry.
void D3D9::AddDeviceObject(DeviceObject* object) { deviceObjects_.push_back(object); }

void D3D9::RemoveDeviceObject(DeviceObject* object) {
  auto found = std::find(deviceObjects_.begin(), deviceObjects_.end(), object);
  if (found != deviceObjects_.end()) deviceObjects_.erase(found);
}

// Changes rectangles only, not the windowed flag, which Init and OnResetDevice set. A given
// rectangle of 100, 50, 740, 530 yields a game rectangle of 0, 0, 640, 480.
IntRect D3D9::SetGameRect(bool windowed, const IntRect& given, IntRect& fullScreenRect) {
  if (windowed) {
    settings_.windowRect = given;
    settings_.gameRect = {0, 0, given.Width(), given.Height()};
    if (confineCursor_) confineCursor_(nullptr);
    return settings_.windowRect;
  }
  if (fullScreenRect.Width() <= 0 || fullScreenRect.Height() <= 0) fullScreenRect = settings_.displayRect;
  settings_.windowRect = fullScreenRect;
  settings_.gameRect = LetterboxGameRect(fullScreenRect.Width(), fullScreenRect.Height());
  if (confineCursor_) confineCursor_(&settings_.gameRect);
  return settings_.windowRect;
}

void D3D9::BeginSpriteOpaque() {
  if (sprite_) sprite_->Begin(SpriteMode::Opaque);
}

void D3D9::BeginSpriteAlpha() {
  if (sprite_) sprite_->Begin(SpriteMode::Alpha);
}

bool D3D9::DrawColoredPrimitives(platform::gfx::PrimitiveType type,
                                 std::span<const platform::gfx::ColoredVertex> vertices, int32_t primitiveCount) {
  if (!device_) return false;
  // Sends out the sprites batched so far, so that the primitives land on top of what was drawn
  // earlier. The sprite is made and dropped along with the device, so the check above covers both.
  sprite_->Flush();
  return device_->DrawPrimitives(type, vertices, primitiveCount);
}
