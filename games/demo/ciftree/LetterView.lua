-- The old keeper's letter, read from the inventory: it runs on the item's
-- own stream ("INVSTR_Letter") over the scene, and a click puts the letter
-- away (the stream ends and the letter goes back to the backpack). The first
-- reading tells the keeper where the oil and the matches are.
AR:Summary{ env = "keeper" }

letter = AR:Text{
  onScreen = Rect:New(200, 160, 600, 400), text = "KEEPER_LETTER", fontNum = 1, fontColor = 1,
  useBackground = true, font = { horzAlign = "left" },
}
if not Flags.LETTER_READ_FL then
  Flags.LETTER_READ_FL = true
  Message:Send("addText", "ManagerMain_SC", 0, "TASK_FIND_OIL", false)
  Message:Send("addText", "ManagerMain_SC", 0, "TASK_FIND_MATCHES", false)
  Player:AddJournalEntry("PAGE_LOG", "ENTRY_LETTER_READ")
end
AR:NavLogic{
  onScreen = Rect:New(0, 0, 800, 480),
  OnDone = function(self)
    Log:Write("LetterView: the letter is put away")
    Scene:EndStream(Scene.streamName)
  end,
}
Log:Write("LetterView ran on " .. Scene.streamName)
