#pragma once
// The base of everything that owns drawing-device resources. The renderer
// keeps every device object in the order of construction and tells each,
// in that order, when its device is created, lost, reset and destroyed.

namespace platform::gfx {
class Device;
}
class D3D9Sprite;

class DeviceObject {
 public:
  // Leaves the renderer's list.
  virtual ~DeviceObject();
  DeviceObject(const DeviceObject&) = delete;
  DeviceObject& operator=(const DeviceObject&) = delete;

  // After the device is made (again). An object made later is not told of
  // the device that exists and takes what it needs from the renderer.
  virtual bool OnCreateDevice(platform::gfx::Device& device, D3D9Sprite& sprite);
  // Before every reset.
  virtual bool OnLostDevice();
  // After creation and after every reset.
  virtual bool OnResetDevice();
  // When the device is released.
  virtual bool OnDestroyDevice();

 protected:
  // Joins the list of the renderer that exists (D3D9::Current()); with none,
  // the object is never told anything.
  DeviceObject();
};
