-- The gallery of the lighthouse: the first scene of a new game. A click on
-- the tower climbs to the lamp room, where the keeper is met.
AR:Summary{
  env = "lighthouse",
  bg = "Gallery",  -- the sea all round, one view per frame
}

-- The view from the gallery: the 320 x 240 picture scaled to the whole
-- 800 x 600 viewport by its transform (an overlay's rectangles never scale).
view = AR:Overlay{
  ovl = "Lighthouse",
  source = Rect:New(0, 0, 320, 240),
  onScreen = Rect:New(0, 0, 320, 240),
  transform = Matrix:Scaling(2.5, 2.5, 1),
}

-- The tower, as the view shows it.
tower = AR:NavLogic{
  onScreen = Rect:New(505, 200, 570, 475),
  cursor = Cursor.look.Hot,
  scene = "s1",
  flags = { MET_THE_KEEPER_FL = true },
  OnDone = function(self) Log:Write("s0: climbing to the lamp room") end,
}

Log:Write("s0 ran on " .. Scene.streamName .. ", showing " .. view.ovl)
