-- The hall: a door that leads to the study.
AR:Summary{ env = "house" }
AR:Overlay{ ovl = "Door", source = Rect:New(0, 0, 120, 240), onScreen = Rect:New(340, 180, 460, 420) }
AR:NavLogic{
  onScreen = Rect:New(340, 180, 460, 420),
  cursor = Cursor.ring.Hot,
  scene = "s1",
  flags = { DOOR_OPEN_FL = true },
  OnDone = function(self) Log:Write("s0: the door opens") end,
}
Log:Write("s0 ran")
