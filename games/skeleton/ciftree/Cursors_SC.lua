-- One cursor for everything: the ring, its hot form below it.
local ring = {
  regSrc = Rect:New(0, 0, 32, 32), regActivePt = Point:New(16, 16),
  hotSrc = Rect:New(0, 32, 32, 64), hotActivePt = Point:New(16, 16),
}
CursorInit:Create{ ovl = "Pointer",
  default = "ring", rightNode = "ring", leftNode = "ring", uturnNode = "ring",
  ring = ring,
}
