-- The ring for everything, its hot form below it; "menu" is shown over
-- panels. The key held in hand is a cursor too.
local ring = {
  regSrc = Rect:New(0, 0, 32, 32), regActivePt = Point:New(16, 16),
  hotSrc = Rect:New(0, 32, 32, 64), hotActivePt = Point:New(16, 16),
}
CursorInit:Create{ ovl = "Pointer",
  default = "ring", rightNode = "ring", leftNode = "ring", uturnNode = "ring",
  ring = ring, menu = ring,
}
CursorInit:CreateInv{ ovl = "Items",
  [Inventory.Key] = {
    regSrc = Rect:New(0, 0, 32, 32), regActivePt = Point:New(4, 14),
    hotSrc = Rect:New(0, 32, 32, 64), hotActivePt = Point:New(4, 14),
  },
}
