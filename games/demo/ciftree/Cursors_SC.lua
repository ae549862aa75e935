-- Boot script: the cursors, all from one sheet of 32 x 32 pictures, the hot
-- ones in the row below the regular ones. The lens is the default cursor; its
-- centre sits on the mouse.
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
  -- Over the UI's panels: the lens again.
  menu = cell(0, 14, 14),
}

CursorInit:CreateInv{ ovl = "CursorSheet",
  [Inventory.Lantern] = cell(4, 16, 18),
  [Inventory.Key] = cell(4, 16, 18),
  [Inventory.Oil] = cell(5, 16, 18),
  [Inventory.Matches] = cell(6, 16, 16),
}
