#pragma once
// The engine's one renderer: it makes the drawing device for the main window,
// sets the texture limits, keeps the device objects and tells them when the
// device is created, lost, reset and destroyed, computes the 4:3 game
// rectangle (the letterbox), and recovers from lost devices. It also draws
// each frame, keeps the frames-per-second figure, draws the diagnostics
// overlay and takes screenshots (d3d9_frame.cpp).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/os/rect.h"
#include "qvui/render/named_registry.h"
#include "render/d3d9_sprite.h"

class DeviceObject;
class FrameSource;
class Surface;
struct SurfaceContext;

struct DeviceSettings {
  bool windowed = true;
  platform::IntRect windowRect;
  // The 4:3 area in back-buffer pixels.
  platform::IntRect gameRect;
  // The display's size, for full screen.
  platform::IntRect displayRect;
  // The tile size of surfaces: the device's limit, lowered by
  // "MaxTextureDimension".
  int32_t maxTextureWidth = 0, maxTextureHeight = 0;
  // The viewport draws into a texture composed with the sprite; otherwise
  // its target is copied with StretchRect.
  bool textureRenderTarget = true;
  platform::gfx::Filter stretchRectFilter = platform::gfx::Filter::Point;
  platform::gfx::Filter textureFilter = platform::gfx::Filter::Point;
  int32_t stretchMode = -1;
};

// The settings file's values for the renderer.
struct RendererConfig {
  uint32_t clearColor = 0xFF000000;  // "BackgroundColor"
  bool verticalSync = true;          // "VerticalSync"
  int32_t stretchMode = -1;          // "StretchMode"
  int32_t maxTextureDimension = 0;   // "MaxTextureDimension", normalised: 0 or a power of two >= 256
};

class D3D9 {
 public:
  using SurfaceCache = NamedRegistry<Surface>;
  // Makes the device; null, with `error` set, when it cannot.
  using DeviceFactory = std::function<std::unique_ptr<platform::gfx::Device>(std::string* error)>;
  // Keeps the mouse in a client rectangle, or lets it go (null).
  using CursorConfiner = std::function<void(const platform::IntRect* rect)>;

  // The newest renderer becomes the one device objects join.
  D3D9();
  // Shuts down.
  ~D3D9();
  D3D9(const D3D9&) = delete;
  D3D9& operator=(const D3D9&) = delete;

  static D3D9* Current();

  void Configure(const RendererConfig& config);
  void SetCursorConfiner(CursorConfiner confiner) { confineCursor_ = std::move(confiner); }

  // --- Device life ---------------------------------------------------------
  // Makes the device (failure is fatal), reads its limits, makes the sprite,
  // puts the device, the sprite and `surfaceCache` into the surface context,
  // tells every device object OnCreateDevice, checks that movie frames can be
  // copied into its surfaces (fatal otherwise), then tells them OnResetDevice.
  // The factory is kept to make the device again when a reset fails.
  bool Init(const DeviceFactory& create, bool windowed, SurfaceCache& surfaceCache);
  // Every device object's OnLostDevice, in order; the device is then lost.
  bool OnLostDevice();
  // Brings a lost device back with the windowed flag (lost first when it is
  // not yet): every device object's OnResetDevice. A device that cannot be
  // reset is released and made again through the factory, its objects told
  // OnDestroyDevice, then OnCreateDevice and OnResetDevice; when it cannot be
  // made again the error is fatal. False only without a device.
  bool OnResetDevice(bool windowed);
  // True when the device may draw; a device that needs a reset is lost and
  // then reset here.
  bool TestCooperativeLevel();
  // Every device object's OnDestroyDevice, in order; the sprite and the
  // device go.
  bool ReleaseDevice();
  void Shutdown();

  void AddDeviceObject(DeviceObject* object);
  void RemoveDeviceObject(DeviceObject* object);
  const std::vector<DeviceObject*>& DeviceObjects() const { return deviceObjects_; }
  // What this renderer's surfaces are made in; empty while there is no device.
  const std::shared_ptr<SurfaceContext>& Surfaces() const { return surfaces_; }

  // --- Game rectangle --------------------------------------------------------
  // The window rectangle for a mode. Windowed: `given`, with the game
  // rectangle its whole client area, and the mouse let go. Full screen:
  // `fullScreenRect` (the display's rectangle when empty, written back), with
  // the game rectangle the largest centred 4:3 part of it, and the mouse kept
  // inside that.
  platform::IntRect SetGameRect(bool windowed, const platform::IntRect& given, platform::IntRect& fullScreenRect);
  void SetDisplayRect(const platform::IntRect& rect) { settings_.displayRect = rect; }
  // The window's drawable size as the platform reports it after a change: a
  // back buffer of another size is made again at that size (a reset), so that
  // the frame, the game rectangle and the mouse's mapping are the window's.
  // False while there is no device, the window has no area (minimised), or
  // the reset failed (the next frame tries again).
  bool FollowWindowSize(platform::gfx::Size window);
  const platform::IntRect& GameRect() const { return settings_.gameRect; }

  // --- Drawing ---------------------------------------------------------------
  void BeginSpriteOpaque();
  void BeginSpriteAlpha();
  // Untextured primitives in back-buffer pixels, blended by their alpha.
  bool DrawColoredPrimitives(platform::gfx::PrimitiveType type, std::span<const platform::gfx::ColoredVertex> vertices,
                             int32_t primitiveCount);

  // One frame: clear, the handler tree, the overlay, present. False, drawing
  // nothing, while the device is lost.
  bool RenderFrame(FrameSource& source);
  // The overlay's lines, when switched on.
  void DrawDiagnostics(FrameSource& source);
  // The last presented frame as "Screenshot NNNN.jpg" in `folder`, numbered
  // after the count and after every screenshot already there, never over an
  // existing file.
  bool SaveScreenshot(const std::string& folder);

  // --- State -----------------------------------------------------------------
  platform::gfx::Device* Device() const { return device_.get(); }
  D3D9Sprite* Sprite() const { return sprite_.get(); }
  const DeviceSettings& Settings() const { return settings_; }
  bool IsLost() const { return lost_; }
  uint32_t ClearColor() const { return clearColor_; }
  void SetClearColor(uint32_t color) { clearColor_ = color; }
  bool VerticalSync() const { return verticalSync_; }
  double Fps() const { return fps_; }
  int32_t ScreenshotCount() const { return screenshotCount_; }

 private:
  // Everything Init does once the factory made the device.
  void StartDevice();
  // The reset failed: the device is released and made again.
  void RecreateDevice();
  void ReadCapabilities();
  bool InitDeviceObjects();
  // Calls `tell` on every device object in registration order; one that
  // leaves the list meanwhile (deleted by another's notice) is skipped, one
  // that joins is not told.
  template <class Tell>
  void TellDeviceObjects(Tell tell);
  // The game rectangle as the back buffer really is (a full-screen size is
  // known only once the window has it); in full screen the mouse is kept
  // inside it.
  void AdoptBackBuffer();

  DeviceFactory create_;
  std::unique_ptr<platform::gfx::Device> device_;
  std::unique_ptr<D3D9Sprite> sprite_;
  DeviceSettings settings_;
  SurfaceCache* surfaceCache_ = nullptr;
  std::shared_ptr<SurfaceContext> surfaces_;
  uint32_t clearColor_ = 0xFF000000;
  bool verticalSync_ = true;
  int32_t maxTextureDimension_ = 0;
  bool lost_ = false;
  std::vector<DeviceObject*> deviceObjects_;
  CursorConfiner confineCursor_;
  uint32_t fpsMark_ = 0;
  uint32_t framesSinceMark_ = 0;
  double fps_ = 0;
  int32_t screenshotCount_ = 0;
};
