-- The gallery of the lighthouse: the first scene of a new game. A click on
-- the tower climbs to the lamp room, where the keeper is met.
AR:Summary{
  env = "lighthouse",
  bg = "Gallery",  -- the sea all round, one view per frame
}

-- The lighthouse as a picture in the middle of the view, at its own size:
-- the sea turns all round it.
view = AR:Overlay{
  ovl = "Lighthouse",
  source = Rect:New(0, 0, 320, 240),
  onScreen = Rect:New(240, 180, 560, 420),
  z = Z:Closer(1),  -- in front of whatever else the gallery shows
}

-- The wind off the sea, all the time the gallery is shown (and after: the
-- sound plays on when the scene goes).
wind = AR:Sound{
  channel = SoundChannel.AMBIENT1,
  sounds = "SeaWind",
  loop = true,
  volume = 0.8,
}

-- The tower, as the picture shows it.
tower = AR:NavLogic{
  onScreen = Rect:New(442, 260, 468, 370),
  cursor = Cursor.look.Hot,
  scene = "s1",
  flags = { MET_THE_KEEPER_FL = true },
  OnDone = function(self) Log:Write("s0: climbing to the lamp room") end,
}

Log:Write("s0 ran on " .. Scene.streamName .. ", showing " .. view.ovl)

if Message:Send("setText", "ManagerMain_SC", 0, "a ship on the horizon", false) then
  Log:Write("s0: the keeper took the news")
else
  Log:Write("s0: the keeper let the news pass")
end
