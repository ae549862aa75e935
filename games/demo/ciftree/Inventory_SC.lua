-- Boot script: the inventory items. The keeper's lantern and the workshop
-- key are carried in hand; their picture in the inventory panel is the
-- lantern of the cursor sheet, which has no key yet.
InventoryInit:Create{ ovl = "CursorSheet",
  Lantern = { srcRect = Rect:New(128, 0, 160, 32), isViewable = false, pickupFlag = "LAMP_LIT_FL" },
  Key = { srcRect = Rect:New(128, 0, 160, 32), isViewable = false },
}
