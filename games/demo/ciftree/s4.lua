-- The store room behind the workshop: stone walls, the oil cask, a shelf
-- with the old keeper's logbook, and the doorway back to the workshop.
AR:Summary{ env = "lighthouse" }

-- Hot spots that name themselves under the pointer.
Scene:Include("HotSpots")

room = AR:Overlay{ ovl = "StoreRoom", source = Rect:New(0, 0, 800, 480), onScreen = Rect:New(0, 0, 800, 480),
                   z = Z:Farther(0.5) }

-- The logbook, open over the room while it is read; a click anywhere
-- closes it again.
local reading = false
logbook = AR:Text{
  onScreen = Rect:New(150, 40, 700, 380), text = "STORE_LOGBOOK", fontNum = 1, fontColor = 1,
  useBackground = true, font = { horzAlign = "left" }, z = Z:Closer(2),
  active = function(self) return reading end,
}
closeBook = AR:NavLogic{
  onScreen = Rect:New(0, 0, 800, 480), z = Z:Closer(2),
  active = function(self) return reading end,
  OnDone = function(self)
    reading = false
    Log:Write("s4: the logbook is shut")
    self:Reset()
  end,
}
local function NotReading() return not reading end

-- The cask: one flask of oil, once.
cask = NamedSpot{
  name = "SPOT_CASK",
  onScreen = Rect:New(252, 238, 408, 418), cursor = Cursor.look.Hot, active = NotReading,
  OnDone = function(self)
    if Flags.OIL_TAKEN_FL then
      Autotext:ShowCC("STORE_CASK_DRY")
    else
      Player:AddInventoryItem(Inventory.Oil, false)  -- sets OIL_TAKEN_FL
      Player:AddJournalEntry("PAGE_LOG", "ENTRY_OIL_TAKEN")
      Autotext:ShowCC("STORE_OIL_TAKEN")
      Log:Write("s4: a flask of oil from the cask")
    end
    self:Reset()
  end,
}

-- The logbook on the shelf.
book = NamedSpot{
  name = "SPOT_LOGBOOK",
  onScreen = Rect:New(560, 160, 670, 200), cursor = Cursor.look.Hot, active = NotReading,
  OnDone = function(self)
    reading = true
    logbook:Reset()
    Log:Write("s4: reading the logbook")
    self:Reset()
  end,
}

-- Back to the workshop: through the doorway, or turning round.
doorway = NamedSpot{ name = "SPOT_BACK_TO_WORKSHOP", onScreen = Rect:New(60, 120, 180, 380),
                     cursor = Cursor.go.Hot, scene = "s2", active = NotReading }
turnBack = NamedSpot{ name = "SPOT_BACK_TO_WORKSHOP", onScreen = Rect:New(300, 440, 500, 480),
                      cursor = Cursor.go.Hot, scene = "s2", active = NotReading }

Log:Write("s4 ran: oil taken " .. tostring(Flags.OIL_TAKEN_FL))
