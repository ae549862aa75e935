-- The ship's passage: the lamp is lit at last. Its beam sweeps the stormy
-- sea while a ship passes the rocks, with the sea, the ship's horn and its
-- bell on the movie's sound track (played with the effects). At the movie's
-- end, or at a click in the view, dawn comes (s8).
AR:Summary{ env = "lighthouse" }

passage = AR:Movie{
  movie = "Ship", onScreen = Rect:New(0, 0, 800, 480), volume = 1,
  OnDone = function(self)
    Log:Write("s7: the ship has passed the rocks")
    Scene:ChangeScene("MainStream", "s8")
  end,
}

-- The whole view (the viewport's own rectangle) skips the rest of the passage.
skip = AR:NavLogic{
  onScreen = Viewport.size, scene = "s8",
  OnDone = function(self) Log:Write("s7: the passage skipped") end,
}

Log:Write("s7: the beam sweeps the sea")
