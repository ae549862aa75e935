/*
 * Objects enter the current renderer's list while they are constructed and leave it when
 * destroyed; without a renderer both steps are skipped, and the default callbacks simply report
 * success.
 */
#include "render/device_object.h"

#include "render/d3d9.h"

DeviceObject::DeviceObject() {
  if (D3D9* renderer = D3D9::Current()) renderer->AddDeviceObject(this);
}

DeviceObject::~DeviceObject() {
  if (D3D9* renderer = D3D9::Current()) renderer->RemoveDeviceObject(this);
}

bool DeviceObject::OnCreateDevice(platform::gfx::Device&, D3D9Sprite&) { return true; }
bool DeviceObject::OnLostDevice() { return true; }
bool DeviceObject::OnResetDevice() { return true; }
bool DeviceObject::OnDestroyDevice() { return true; }
