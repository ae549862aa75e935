-- The gallery of the lighthouse: the first scene of a new game. Once its
-- Summary has taken its first step, the keeper climbs to the lamp room.
AR:Summary{
  env = "lighthouse",
  bg = "Gallery",  -- the sea all round, one view per frame
  RunOnce = function(self)
    Log:Write("s0: climbing to the lamp room")
    Scene:ChangeScene(Scene.streamName, "s1")
  end,
}

-- The view from the gallery: the 320 x 240 picture scaled to the whole
-- 800 x 600 viewport by its transform (an overlay's rectangles never scale).
view = AR:Overlay{
  ovl = "Lighthouse",
  source = Rect:New(0, 0, 320, 240),
  onScreen = Rect:New(0, 0, 320, 240),
  transform = Matrix:Scaling(2.5, 2.5, 1),
}

Log:Write("s0 ran on " .. Scene.streamName .. ", showing " .. view.ovl)
