-- The gallery of the lighthouse: the first scene of a new game. Once its
-- Summary has taken its first step, the keeper climbs to the lamp room.
AR:Summary{
  env = "lighthouse",
  RunOnce = function(self)
    Log:Write("s0: climbing to the lamp room")
    Scene:ChangeScene(Scene.streamName, "s1")
  end,
}

Log:Write("s0 ran on " .. Scene.streamName)
