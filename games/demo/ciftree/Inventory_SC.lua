-- Boot script: the inventory items. The keeper's lantern is carried in hand;
-- its picture in the inventory panel is the lantern of the cursor sheet.
InventoryInit:Create{ ovl = "CursorSheet",
  Lantern = { srcRect = Rect:New(128, 0, 160, 32), isViewable = false, pickupFlag = "LAMP_LIT_FL" },
}
