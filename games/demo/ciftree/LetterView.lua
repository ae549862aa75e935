-- The letter, read from the inventory: it runs on the item's own stream
-- ("INVSTR_Letter") over the scene, and a click puts the letter away (the
-- stream ends and the letter goes back to the backpack).
AR:Summary{ env = "keeper" }

letter = AR:Text{
  onScreen = Rect:New(200, 160, 600, 400), text = "KEEPER_LETTER", fontNum = 1, fontColor = 1,
  useBackground = true, font = { horzAlign = "left" },
}
Flags.LETTER_READ_FL = true
AR:NavLogic{
  onScreen = Rect:New(0, 0, 800, 480),
  OnDone = function(self)
    Log:Write("LetterView: the letter is put away")
    Scene:EndStream(Scene.streamName)
  end,
}
Log:Write("LetterView ran on " .. Scene.streamName)
