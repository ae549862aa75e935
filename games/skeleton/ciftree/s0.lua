-- The hall: a key lies by a locked door. Take the key (it goes into the
-- backpack), click it there to hold it, and use it on the door.
AR:Summary{ env = "house" }
-- A still background: a picture the size of the view, behind everything.
AR:Overlay{ ovl = "Hall", source = Rect:New(0, 0, 800, 480), onScreen = Rect:New(0, 0, 800, 480), z = Z:Farther(0.5) }
AR:Overlay{ ovl = "Door", source = Rect:New(0, 0, 120, 240), onScreen = Rect:New(340, 140, 460, 380) }
creak = AR:Sound{ channel = SoundChannel.FX1, sounds = "Creak", active = false }

if not Flags.KEY_TAKEN_FL then
  local key = AR:Overlay{ ovl = "Items", source = Rect:New(0, 0, 32, 32), onScreen = Rect:New(500, 390, 532, 422) }
  AR:NavLogic{
    onScreen = Rect:New(500, 390, 532, 422),
    cursor = Cursor.ring.Hot,
    OnDone = function(self)
      Player:AddInventoryItem(Inventory.Key, false)   -- sets KEY_TAKEN_FL, the item's pickupFlag
      key.active = false                               -- the picture goes
      Autotext:ShowCC("KEY_FOUND")
      Player:AddJournalEntry("PAGE_NOTES", "NOTE_KEY")  -- the page first, then the entry
      Log:Write("s0: the key is taken")
    end,
  }
end

-- Without `scene` a hot spot is done after one click: Reset arms it again.
AR:NavLogic{
  onScreen = Rect:New(340, 140, 460, 380),
  cursor = Cursor.ring.Hot,
  OnDone = function(self)
    self:Reset()
    if Flags.DOOR_OPEN_FL then
      Scene:ChangeScene("MainStream", "s1")
    elseif Cursor.currentInv == Cursor.Key then   -- the key held in hand
      Flags.DOOR_OPEN_FL = true
      Cursor.currentInv = nil                      -- back into the backpack
      creak:Restart()
      Autotext:ShowCC("DOOR_OPENS")
      Log:Write("s0: the key opens the door")
    else
      Autotext:ShowCC("DOOR_LOCKED")
      Player:AddJournalEntry("PAGE_NOTES", "NOTE_DOOR_LOCKED")       -- once, however often it is clicked
      Message:Send("addText", "ManagerMain_SC", 0, "TASK_OPEN_DOOR", false)  -- the manager keeps the task
      Log:Write("s0: the door is locked")
    end
  end,
}
Log:Write("s0 ran")
