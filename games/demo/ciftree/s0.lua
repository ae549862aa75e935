-- The gallery round the top of the tower: the first scene of a new game. A
-- storm is coming at dusk, a ship's light shows on the horizon and the lamp
-- above is dark. The tower door leads down into the lamp room.
gallery = AR:Summary{
  env = "lighthouse",
  bg = "Gallery",  -- the sea all round, one view per frame
}

-- Hot spots that name themselves under the pointer; a click on a node strip
-- turns one view.
Scene:Include("HotSpots")
Scene:Include("Panorama")
OneViewAtATime(gallery)

-- The lighthouse as a picture in the middle of the view, at its own size:
-- the sea turns all round it. The picture's upper half shows the lamp dark,
-- its lower half the lamp lit; both show the door at the tower's foot.
view = AR:Overlay{
  ovl = "Lighthouse",
  source = Flags.LAMP_LIT_FL and Rect:New(0, 240, 320, 480) or Rect:New(0, 0, 320, 240),
  onScreen = Rect:New(240, 180, 560, 420),
  z = Z:Closer(1),  -- in front of whatever else the gallery shows
}

-- The ship's light far out on the horizon, until the lamp is lit: a spark
-- that comes and goes.
if not Flags.LAMP_LIT_FL then
  shipLight = AR:Overlay{ ovl = "Sparks", source = Rect:New(8, 0, 16, 8), onScreen = Rect:New(680, 290, 688, 298),
                          z = Z:Closer(1) }
  local shown = true
  AR:Timer{
    duration = 0.8,
    OnDone = function(self)
      shown = not shown
      shipLight.modColor = Color:New(shown and 0xFFFFFFFF or 0x00FFFFFF)
      self:Reset()
    end,
  }
end

-- The wind off the sea, all the time the gallery is shown (and after: the
-- sound plays on when the scene goes).
wind = AR:Sound{
  channel = SoundChannel.AMBIENT1,
  sounds = "SeaWind",
  loop = true,
  volume = 0.8,
}

-- The first visit: the keeper says the lamp is dark (the line has its
-- caption), and has the task of lighting it and a line in the log.
if not Flags.LAMP_LIT_FL and not Load:Data("GALLERY") then
  -- Nothing done yet: nothing to save, nor to ask about at the exit, until
  -- the keeper leaves the gallery (the boot script names this flag as the one
  -- that must be false for a save question or an autosave).
  Flags.NOTHING_DONE_FL = true
  AR:Sound{ channel = SoundChannel.PLAYERVOICE, sounds = "KeeperDark" }
  Save:Data("Gallery", { dusk = true })
  Message:Send("addText", "ManagerMain_SC", 0, "TASK_LIGHT_LAMP", false)
  Player:AddJournalEntry("PAGE_LOG", "ENTRY_LAMP_DARK")
  -- Once the keeper has spoken, the way on, unless the player has found it:
  -- the words, and a warm glow that comes and goes over the door they speak
  -- of, at the tower's foot.
  -- (The lamp room's glow, a quarter of its size: an overlay draws at its
  -- own size, and the transformer shrinks it and centres it on the door.)
  local doorGlow = AR:Overlay{ ovl = "LampGlow", source = Rect:New(0, 0, 240, 240),
                               onScreen = Rect:New(0, 0, 240, 240), z = Z:Closer(1.2),
                               modColor = Color:New(0x00FFFFFF) }
  local glowPlace = AR:Transformer{}
  glowPlace:PushScale("size", 0.25, 0.25)
  glowPlace:PushTranslation("door", 455 - 30, 354 - 30)
  glowPlace:Attach(doorGlow)
  local hinted, glowing = false, false
  AR:Timer{ duration = 4, OnDone = function(self)
    hinted = true
    Autotext:ShowCC("GALLERY_HINT")
    Log:Write("s0: the way on, said")
  end }
  AR:Timer{ duration = 0.6, OnDone = function(self)
    if hinted then
      glowing = not glowing
      doorGlow.modColor = Color:New(glowing and 0xC0FFFFFF or 0x00FFFFFF)
    end
    self:Reset()
  end }
end

-- The tower in the picture, from its lamp to the door at its foot (the rock
-- it stands on is not the way in): down to the lamp room.
tower = NamedSpot{
  name = "SPOT_TOWER",
  onScreen = Rect:New(436, 230, 476, 385),
  cursor = Cursor.go.Hot,
  scene = "s1",
  flags = { MET_THE_KEEPER_FL = true, NOTHING_DONE_FL = false },
  OnDone = function(self) Log:Write("s0: climbing to the lamp room") end,
}

-- The matchbox the gull dropped on the gallery floor, until the keeper
-- picks it up.
Scene:Include("ItemToTake")
if Flags.MATCHES_DROPPED_FL then
  matchbox = TakeableItem{
    item = Inventory.Matches, flag = "MATCHES_TAKEN_FL", name = "SPOT_MATCHES",
    source = Rect:New(224, 0, 256, 32), at = Rect:New(600, 392, 632, 424), z = Z:Closer(1.5),
    taken = function()
      Player:AddJournalEntry("PAGE_LOG", "ENTRY_MATCHES_TAKEN")
      Autotext:ShowCC("MATCHES_TAKEN")
      Log:Write("s0: the keeper takes the matches")
    end,
  }
end

Log:Write("s0 ran on " .. Scene.streamName .. ", showing " .. view.ovl)

if Message:Send("setText", "ManagerMain_SC", 0, "a ship on the horizon", false) then
  Log:Write("s0: the keeper took the news")
else
  Log:Write("s0: the keeper let the news pass")
end
