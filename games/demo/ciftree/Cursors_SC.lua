-- Boot script: the cursors, all from one sheet of 32 x 32 pictures, the hot
-- ones in the row below the regular ones. The lens is the default cursor;
-- its centre sits on the mouse.
local function cell(column, activeX, activeY)
  local left = column * 32
  return {
    regSrc = Rect:New(left, 0, left + 32, 32), regActivePt = Point:New(activeX, activeY),
    hotSrc = Rect:New(left, 32, left + 32, 64), hotActivePt = Point:New(activeX, activeY),
  }
end

CursorInit:Create{ ovl = "CursorSheet",
  default = "look", rightNode = "right", leftNode = "left", uturnNode = "turn",
  look = cell(0, 14, 14),
  right = cell(1, 16, 16),
  left = cell(2, 16, 16),
  turn = cell(3, 16, 14),
  -- The way on to another place: an arrow pointing ahead.
  go = cell(7, 16, 16),
  -- Over the UI's panels: the lens again.
  menu = cell(0, 14, 14),
}

-- An item held in hand is the pointer: the item's own picture from "Items",
-- its middle on the mouse.
local function held(left)
  local source, middle = Rect:New(left, 0, left + 32, 32), Point:New(16, 16)
  return { regSrc = source, regActivePt = middle, hotSrc = source, hotActivePt = middle }
end
CursorInit:CreateInv{ ovl = "Items",
  [Inventory.Key] = held(0),
  [Inventory.Lantern] = held(32),
  [Inventory.Oil] = held(192),
  [Inventory.Matches] = held(224),
}
