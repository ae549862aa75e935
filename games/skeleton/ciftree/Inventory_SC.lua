-- One item, kept in hand: the key's picture and its hot form below it in
-- "Items". Every item says whether it is viewed in a scene of its own.
InventoryInit:Create{ ovl = "Items",
  Key = { srcRect = Rect:New(0, 0, 32, 32), isViewable = false, pickupFlag = "KEY_TAKEN_FL" },
}
