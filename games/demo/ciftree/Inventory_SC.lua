-- Boot script: the inventory items, their pictures side by side in "Items".
-- The keeper's lantern and the store-room key are carried in hand; the
-- letter is read in its own scene; the purse counts the coins in COINS_VT;
-- the map opens its scene and stays in the backpack.
InventoryInit:Create{ ovl = "Items",
  Lantern = { srcRect = Rect:New(32, 0, 64, 32), isViewable = false, pickupFlag = "LAMP_LIT_FL" },
  Key = { srcRect = Rect:New(0, 0, 32, 32), isViewable = false },
  Letter = { srcRect = Rect:New(64, 0, 96, 32), isViewable = true, popUpScene = "LetterView" },
  -- The purse's button shows the coins small in its top left corner, clear of
  -- their count in the bottom right at any text size.
  Coins = { srcRect = Rect:New(256, 0, 288, 32), isViewable = false, tableIndex = "COINS_VT", popUpScene = "Purse" },
  Map = { srcRect = Rect:New(128, 0, 160, 32), isViewable = false, popUpScene = "MapView" },
  -- A flask of lamp oil from the store room and the matchbox the gull
  -- brings back: both carried in hand, to the lamp.
  Oil = { srcRect = Rect:New(192, 0, 224, 32), isViewable = false, pickupFlag = "OIL_TAKEN_FL" },
  Matches = { srcRect = Rect:New(224, 0, 256, 32), isViewable = false },
}
