-- The ship's passage: the lamp is lit at last. Its beam sweeps the stormy
-- sea while a ship passes the rocks, with the sea, the ship's horn and its
-- bell on the movie's sound track (played with the effects). At the movie's
-- end, or at a click in the view or Enter or Space, dawn comes (s8).
AR:Summary{ env = "lighthouse" }

passage = AR:Movie{
  movie = "Ship", onScreen = Rect:New(0, 0, 800, 480), volume = 1,
  OnDone = function(self)
    Log:Write("s7: the ship has passed the rocks")
    Scene:ChangeScene("MainStream", "s8")
  end,
}

-- A click in the whole view (the viewport's own rectangle), Enter or Space
-- skip the rest of the passage; not in its first moment, which still takes
-- the clicks of a player hurrying through the scene before.
local kSettle = 0.75  -- seconds
local skipped = false
skip = AR:NavLogic{
  onScreen = Viewport.size, scene = "s8",
  active = function(self) return Scene.time >= kSettle end,
  OnDone = function(self)
    skipped = true
    Log:Write("s7: the passage skipped")
  end,
}
AR:Override{
  OnKey = function(self, key)
    if key ~= Key.RETURN and key ~= Key.SPACE then return false end
    if not skipped and Scene.time >= kSettle then
      skipped = true
      Scene:ChangeScene("MainStream", "s8")
      Log:Write("s7: the passage skipped")
    end
    return true
  end,
}

Log:Write("s7: the beam sweeps the sea")
