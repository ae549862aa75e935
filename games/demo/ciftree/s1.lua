-- The lamp room. The lamp is dark: its lens has fallen off the stand (s3),
-- it has no oil (the UI's lamp panel fills it from the keeper's flask) and
-- the keeper's matches are gone. With the lens set and the lamp filled, the
-- matches held on the cursor light it, and the ship passes the rocks (s7).
-- The first visit saves the game as "Lamp Room".
AR:Summary{ env = "lighthouse" }

-- The room's walls, window and lamp, behind everything else: the picture's
-- middle 480 rows fill the view.
room = AR:Overlay{ ovl = "LampRoom", source = Rect:New(0, 60, 800, 540), onScreen = Rect:New(0, 0, 800, 480),
                   z = Z:Farther(0.5) }
-- The lamp's light, dark until the lamp is lit.
glow = AR:Overlay{ ovl = "LampGlow", source = Rect:New(0, 0, 240, 240), onScreen = Rect:New(280, 60, 520, 300),
                   modColor = Color:New(Flags.LAMP_LIT_FL and 0xFFFFFFFF or 0x00FFFFFF) }

-- Hot spots that name themselves under the pointer.
Scene:Include("HotSpots")

-- The UI's lamp panel, while the lamp room is in view: shown now, hidden
-- when the room goes, whichever way the keeper leaves (a door, the map, a
-- loaded game). Its fill button tells the room (message "enable"), which
-- pours in the keeper's flask of oil, or says in a caption why it cannot:
-- the message is taken either way.
Message:Send("show", "LampPanel")
AR:Override{ OnDie = function(self) Message:Send("hide", "LampPanel") end }
Scene.ReceiveMessage = function(message)
  if message.action ~= "enable" then return false end
  if Flags.LAMP_FILLED_FL then
    Autotext:ShowCC("LAMP_FULL")
    return true
  end
  if not Player:HasInventoryItem(Inventory.Oil) then
    Autotext:ShowCC("LAMP_NO_OIL")
    Log:Write("s1: no oil to fill the lamp with")
    return true
  end
  if Cursor.currentInv == Cursor.Oil then Cursor.currentInv = nil end
  Player:RemoveInventoryItem(Inventory.Oil)
  Flags.LAMP_FILLED_FL = true
  VarTable.OIL_VT = VarTable.OIL_VT + 1
  Player:AddJournalEntry("PAGE_LOG", "ENTRY_LAMP_FILLED")
  Autotext:ShowCC("LAMP_FILLED")
  Log:Write("s1: the lamp is filled with " .. message.value .. " flask(s) of oil, told by " .. message.sender)
  return true
end

-- The wind bangs the lamp-room door as the keeper comes in; once it has
-- died away, the keeper's line with its caption.
greeting = AR:Sound{
  channel = SoundChannel.NPCVOICE,
  sounds = { "KeeperHello" },
  active = false,
  OnDone = function(self) Log:Write("s1: the keeper has spoken") end,
}
Log:Write(string.format("s1: the knock lasts %.2f s", Sound:Duration("DoorKnock")))
knock = AR:Sound{
  channel = SoundChannel.FX1,
  sounds = "DoorKnock",
  OnDone = function(self) greeting.active = true end,
}

-- A storm some seconds after the keeper comes in, and again every twenty
-- seconds while the keeper stays: the window flashes white and fades as the
-- thunder (an effect) rolls.
local kFlashSeconds = 0.6
flash = AR:Overlay{ ovl = "Flash", source = Rect:New(0, 0, 196, 236), onScreen = Rect:New(72, 12, 268, 248),
                    modColor = Color:New(0x00FFFFFF) }
thunder = AR:Sound{ channel = SoundChannel.FX2, sounds = "Thunder", active = false }
storm = AR:Timer{
  duration = 8,
  OnDone = function(self)
    lightning:Restart()
    thunder:Restart()
    Log:Write("s1: lightning and thunder")
    self:Reset{ duration = 20 }
  end,
}
lightning = AR:Timer{
  duration = kFlashSeconds,
  active = false,
  Run = function(self, t)
    local alpha = math.floor(230 * (1 - t) + 0.5)
    flash.modColor = Color:New(alpha * 0x1000000 + 0xFFFFFF)
  end,
  OnDone = function(self) flash.modColor = Color:New(0x00FFFFFF) end,
}

local lamp = Load:Data("LAMP")
if lamp then
  -- Run again while a saved game loads (Game.loadName names it), or on a
  -- later visit.
  Log:Write("s1 found the lamp room visited " .. lamp.visits .. " time(s); "
            .. "ManagerStream runs " .. Scene:GetStreamScene("ManagerStream") .. "; loading " .. tostring(Game.loadName))
else
  -- The first visit: the nights kept, then a save.
  VarTable.nights_vt = VarTable.nights_vt + 1
  Player:AddJournalEntry("PAGE_LOG", "ENTRY_LAMP_ROOM")
  Save:Data("Lamp", { visits = 1 })
  Save:Game("LAMP_ROOM_SAVE")  -- the autotext of the key: "Lamp Room"
  Log:Write("s1 saved Lamp Room on the first visit")
end
Log:Write("s1 sees LAMP_LIT_FL " .. tostring(Flags.lamp_lit_fl) .. ", NIGHTS_VT " .. VarTable.NIGHTS_VT
          .. ", keeper " .. StrTable.KEEPER_NAME_ST)
Log:Write("s1: " .. Player.name .. " carries the map: " .. tostring(Player:HasInventoryItem(Inventory.Map))
          .. ", the gull: " .. tostring(Player:HasInventoryItem(Inventory.Map, "Gull")))

-- The lamp itself. Without its lens a click goes to the lens on the floor
-- (s3); with the lens set and the lamp filled, the matches held on the
-- cursor light it, and after a moment the ship sails past (s7).
local function Light()
  Cursor.currentInv = nil
  Player:RemoveInventoryItem(Inventory.Matches)
  Flags.LAMP_LIT_FL = true
  glow.modColor = Color:New(0xFFFFFFFF)
  Player:AddJournalEntry("PAGE_LOG", "ENTRY_LAMP_LIT")
  Autotext:ShowCC("LAMP_LIT")
  Log:Write("s1: the keeper lights the lamp")
  AR:Timer{
    duration = 3,
    OnDone = function(self)
      Scene:ChangeScene("MainStream", "s7")
    end,
  }
end
lampSpot = NamedSpot{
  name = "SPOT_LAMP",
  onScreen = Rect:New(350, 140, 450, 240),
  cursor = Cursor.look.Hot,
  OnDone = function(self)
    self:Reset()
    if Flags.LAMP_LIT_FL then return end
    if not Flags.LENS_SET_FL then
      Scene:ChangeScene("MainStream", "s3")
    elseif not Flags.LAMP_FILLED_FL then
      Autotext:ShowCC("LAMP_NEEDS_OIL")
    elseif Cursor.currentInv == Cursor.Matches then
      Light()
    else
      Autotext:ShowCC("LAMP_NEEDS_FLAME")
    end
  end,
}
-- A caption of the lamp (shown where the UI puts captions).
lampCaption = Autotext:ShowCC(Flags.LAMP_LIT_FL and "LAMP_LIT" or "LAMP_ROOM_CAPTION")

-- The old keeper's letter on the table, until the keeper takes it; read
-- from the backpack (LetterView).
desk = AR:Overlay{ ovl = "Table", source = Rect:New(0, 0, 200, 100), onScreen = Rect:New(540, 320, 740, 420) }
Scene:Include("ItemToTake")
letter = TakeableItem{
  item = Inventory.Letter, flag = "LETTER_TAKEN_FL", name = "SPOT_LETTER",
  source = Rect:New(64, 0, 96, 32), at = Rect:New(600, 300, 632, 332),
  taken = function() Log:Write("s1: the keeper takes the letter") end,
}

-- The storm warning on the wall, spelled out one character every twentieth
-- of a second as the keeper reads it.
local revealed = 0
telegram = AR:Text{
  onScreen = Rect:New(60, 330, 460, 450), text = "STORM_TELEGRAM", fontNum = 1, fontColor = 1,
  revealAll = false, useBackground = true, font = { horzAlign = "left" },
  active = function(self)
    while revealed < Scene.time * 20 and self:RevealNext() do revealed = revealed + 1 end
    return true
  end,
}

-- Down the stairs to the workshop, or out through the door to the gallery.
NamedSpot{ name = "SPOT_DOWN_TO_WORKSHOP", onScreen = Rect:New(300, 440, 500, 480), cursor = Cursor.go.Hot,
           scene = "s2" }
NamedSpot{ name = "SPOT_OUT_TO_GALLERY", onScreen = Rect:New(0, 60, 40, 420), cursor = Cursor.go.Hot, scene = "s0" }

if Message:Send("show", "ManagerMain_SC", 1, "the lamp room", false) then
  Log:Write("s1: the keeper took the news")
end
