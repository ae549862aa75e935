-- The lamp room. The first visit lights the lamp and saves the game as
-- "Lamp Room"; a game loaded from that save finds the lamp lit.
AR:Summary{ env = "lighthouse" }

-- The room's walls, window and lamp, behind everything else: the picture's
-- middle 480 rows fill the view.
room = AR:Overlay{ ovl = "LampRoom", source = Rect:New(0, 60, 800, 540), onScreen = Rect:New(0, 0, 800, 480),
                   z = Z:Farther(0.5) }
-- The lamp's light, dark until the UI's lamp panel fills the lamp with oil
-- (its message comes to the scene's ReceiveMessage).
glow = AR:Overlay{ ovl = "LampGlow", source = Rect:New(0, 0, 240, 240), onScreen = Rect:New(280, 60, 520, 300),
                   modColor = Color:New(VarTable.OIL_VT > 0 and 0xFFFFFFFF or 0x00FFFFFF) }
-- The UI's lamp panel, while the lamp room is in view.
Message:Send("show", "LampPanel")
Scene.ReceiveMessage = function(message)
  if message.action ~= "enable" then return false end
  glow.modColor = Color:New(0xFFFFFFFF)
  Log:Write("s1: the lamp glows with " .. message.value .. " flask(s), told by " .. message.sender)
  return true
end

-- A knock on the lamp-room door as the keeper is met; once it has died
-- away, the keeper's greeting with its caption.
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

local lamp = Load:Data("LAMP")
if lamp then
  -- A task's completion function stays with the scene that gave it.
  Player:LoadTaskCompletion("TASK_LIGHT_LAMP", function() return Flags.LAMP_LIT_FL end)
  -- Run while a saved game loads: Game.loadName names it.
  Log:Write("s1 found the lamp lit " .. lamp.nights .. " night(s); "
            .. "ManagerStream runs " .. Scene:GetStreamScene("ManagerStream") .. "; loading " .. tostring(Game.loadName))
else
  Flags.LAMP_LIT_FL = true
  VarTable.nights_vt = VarTable.nights_vt + 1
  StrTable.Keeper_Name_ST = "Ada"
  -- The keeper takes the workshop key, writes in the log, and has a task
  -- that the lit lamp completes.
  Player:AddInventoryItem(Inventory.Key, false)
  Player:AddJournalEntry("PAGE_LOG", "ENTRY_LAMP_LIT")
  Player:AddTask("TASK_LIGHT_LAMP", function() return Flags.LAMP_LIT_FL end)
  -- On the desk: a letter to read, the purse with three coins and the map
  -- of the coast.
  VarTable.COINS_VT = 3
  Player:AddInventoryItem(Inventory.Letter, false)
  Player:AddInventoryItem(Inventory.Coins, false)
  Player:AddInventoryItem(Inventory.Map, false)
  Save:Data("Lamp", { nights = 1 })
  Save:Game("LAMP_ROOM_SAVE")  -- the autotext of the key: "Lamp Room"
  Log:Write("s1 lit the lamp and saved Lamp Room")
end
Log:Write("s1 sees LAMP_LIT_FL " .. tostring(Flags.lamp_lit_fl) .. ", NIGHTS_VT " .. VarTable.NIGHTS_VT
          .. ", keeper " .. StrTable.KEEPER_NAME_ST)
Log:Write("s1: " .. Player.name .. " carries the key: " .. tostring(Player:HasInventoryItem(Inventory.Key))
          .. ", the gull: " .. tostring(Player:HasInventoryItem(Inventory.Key, "Gull")))

-- After a while in the lamp room the keeper goes down to the workshop.
downstairs = AR:Timer{
  duration = 6,
  OnDone = function(self)
    Message:Send("hide", "LampPanel")
    Scene:ChangeScene("MainStream", "s2")
  end,
}
-- The lamp itself: its lens has rolled off the stand (s3).
lamp = AR:NavLogic{ onScreen = Rect:New(350, 140, 450, 240), scene = "s3",
                    OnDone = function(self) Message:Send("hide", "LampPanel") end }
-- A caption of the lamp (shown where the UI puts captions).
lampCaption = Autotext:ShowCC("LAMP_ROOM_CAPTION")

-- The keeper's letter, in a framed box, one character every twentieth of a second.
local revealed = 0
letter = AR:Text{
  onScreen = Rect:New(60, 330, 460, 450), text = "KEEPER_LETTER", fontNum = 1, fontColor = 1,
  revealAll = false, useBackground = true, font = { horzAlign = "left" },
  active = function(self)
    while revealed < Scene.time * 20 and self:RevealNext() do revealed = revealed + 1 end
    return true
  end,
}

-- The credits roll up through their window, and again once they are gone.
credits = AR:Text{
  onScreen = Rect:New(480, 60, 760, 360), text = "CREDITS", fontNum = 1, fontColor = 1,
  yOffset = 300, yVelocity = -40, font = { horzAlign = "center", wrap = true },
  OnDone = function(self) self:Reset() end,
}
if Message:Send("show", "ManagerMain_SC", 1, "the lamp burns", false) then
  Log:Write("s1: the keeper took the news")
end
