-- The workshop under the lamp room, where the keeper mends the lamps: a
-- candle burns on the bench, a fire crackles in the hearth, the door swings
-- on its hinge, the sea rolls past the window, and gulls cross the evening
-- sky at the start. The store room's key hangs on a hook; the store room
-- (s4) opens with it. The stairs lead back up to the lamp room.
AR:Summary{ env = "lighthouse" }

-- The room itself: stone walls, the window, the hearth and the floor,
-- behind everything else.
room = AR:Overlay{ ovl = "Workshop", source = Rect:New(0, 0, 800, 480), onScreen = Rect:New(0, 0, 800, 480),
                   z = Z:Farther(0.5) }

-- Hot spots that name themselves under the pointer.
Scene:Include("HotSpots")

-- Four frames of one picture, side by side, eight a second without end.
candle = AR:AnimOverlay{
  ovl = "Candle",
  onScreen = Rect:New(120, 380, 152, 444),
  sources = { Rect:New(0, 0, 32, 64), Rect:New(32, 0, 64, 64), Rect:New(64, 0, 96, 64), Rect:New(96, 0, 128, 64) },
  fps = 8,
  loop = true,
}

-- The hearth. Flames rise from the grate, flicker and fade; they are in
-- the object's own pixels (y down), placed by its transform. The draught
-- from the door leans them a little away from it: a turn about the view's
-- axis before they are placed. Already two seconds old when the scene opens.
draught = Quaternion:RotationZ(-0.12)
fire = AR:Particle{ ovl = "Sparks", frequency = 60, life = 1.2, fastForward = 2,
                    transform = Matrix:RotationQuaternion(draught) * Matrix:Translation(230, 440, 0) }
fire:AddSources("look", { Rect:New(0, 0, 8, 8) })
fire:AddPosition("grate", { min = Vector:New(-30, -4, 0), max = Vector:New(30, 4, 0) })
fire:AddVelocity("rise", { direction = Vector:New(0, -1, 0), minSpeed = 30, maxSpeed = 70, azimuthVariance = 0.3 })
fire:AddScale("size", { min = 1.5, max = 3 })
fire:AddColor("glow", { base = Color:New(255, 255, 150, 50), min = 0.85, max = 1 })
fire:AddTurbulence("flicker", { factor = 0.05, z = false })
fire:AddFade("out", { start = 0.4, duration = 0.6, alpha1 = 255, alpha2 = 0 })

-- Embers glowing on the grate: a scripted stage sets each one up from its
-- slot number (where along the grate, how big, how red).
embers = AR:Particle{ ovl = "Sparks", frequency = 8, life = 2, fastForward = 2,
                      transform = Matrix:Translation(230, 446, 0) }
embers:AddScript("lay", { Emit = function(slot)
  local x = math.sin(slot * 1.7) * 28
  return Vector:New(x, 0, 0), Vector:New(0, -4, 0), 0, 1 + (slot % 3) * 0.5,
         Color:New(255, 255, 90 + (slot % 4) * 30, 30), Rect:New(0, 0, 8, 8)
end })
embers:AddFade("cool", { start = 0.5, duration = 0.5, alpha1 = 255, alpha2 = 0 })

-- Sparks fly up the chimney in a perspective view: camera space with y up,
-- placed in a box given in fractions of the view (x and y -1 .. 1, z 0 .. 1
-- between the near and far depths), pulled back down as they fly.
sparks = AR:Particle{ ovl = "Sparks", frequency = 25, life = 1.2, fastForward = 2,
                      perspective = Matrix:Perspective(0.7853982, 800 / 480, 1, 10) }
sparks:AddSources("look", { Rect:New(8, 0, 16, 8) })
sparks:AddPositionPerspective("hearth", { min = Vector:New(-0.52, -0.9, 0.4), max = Vector:New(-0.4, -0.8, 0.5),
                                          fovy = 0.7853982, aspectRatio = 800 / 480, zN = 1, zF = 10 })
sparks:AddVelocity("up", { direction = Vector:New(0, 1, 0), minSpeed = 0.5, maxSpeed = 1.1, azimuthVariance = 0.5 })
sparks:AddForce("fall", { vector = Vector:New(0, -0.8, 0) })
sparks:AddScale("size", { min = 0.006, max = 0.012 })
sparks:AddColor("hot", { base = Color:New(255, 255, 220, 120) })
sparks:AddFade("out", { start = 0.6, duration = 0.4, alpha1 = 255, alpha2 = 0 })

-- The door is drawn at its own origin, its hinges down its left edge; the
-- transformer narrows it from that edge, as a door turning on its side
-- hinges looks from in front, and places the hinged edge in the doorway's
-- left side: it swings in the draught, half open and back.
door = AR:Overlay{ ovl = "Door", source = Rect:New(0, 0, 60, 140), onScreen = Rect:New(0, 0, 60, 140) }
hinge = AR:Transformer{}
hinge:PushScale("swing", 0.8, 1)
hinge:PushTranslation("wall", 340, 300)
hinge:Attach(door)
hinge:Blend("swing", 3, 0.35, 1)
function hinge:swingDone()
  -- Back the other way.
  self:Blend("swing", 3, self.swing.x < 0.5 and 0.95 or 0.35, 1)
end

-- The store room's key on its hook by the window, until the keeper takes it;
-- taking it gives the keeper the task of opening the store room.
AR:Overlay{ ovl = "Sparks", source = Rect:New(8, 0, 16, 8), onScreen = Rect:New(584, 178, 592, 186) }  -- the hook
Scene:Include("ItemToTake")
key = TakeableItem{
  item = Inventory.Key, flag = "KEY_TAKEN_FL", name = "SPOT_KEY",
  source = Rect:New(0, 0, 32, 32), at = Rect:New(572, 180, 604, 212),
  taken = function()
    Message:Send("addText", "ManagerMain_SC", 0, "TASK_OPEN_STORE", false)
    Autotext:ShowCC("KEY_TAKEN")
    Log:Write("s2: the keeper takes the key from its hook")
  end,
}

-- The store room's door on the right stays shut until the keeper, holding
-- the key from the inventory, clicks on it; open, it stands edge-on, and a
-- click goes through it into the store room. Clicked while the key is only
-- in the backpack, the door says to take the key in hand first.
storeDoor = AR:Overlay{ ovl = "Door", source = Rect:New(0, 0, 60, 140), onScreen = Rect:New(660, 150, 720, 290) }
local function ShowStoreOpen()
  storeDoor.source = Rect:New(0, 0, 10, 140)
  storeDoor.onScreen = Rect:New(660, 150, 670, 290)
end
if Flags.STORE_OPEN_FL then ShowStoreOpen() end
storeLock = NamedSpot{
  name = "SPOT_STORE_DOOR",
  onScreen = Rect:New(660, 150, 720, 290),
  cursor = Cursor.go.Hot,
  OnDone = function(self)
    self:Reset()
    if Flags.STORE_OPEN_FL then
      Scene:ChangeScene("MainStream", "s4")
    elseif Cursor.currentInv == Cursor.Key then
      Flags.STORE_OPEN_FL = true
      Cursor.currentInv = nil  -- the key goes back into the backpack
      ShowStoreOpen()
      Player:AddJournalEntry("PAGE_LOG", "ENTRY_STORE_OPENED")
      Autotext:ShowCC("STORE_OPENED")  -- in place of what the locked door said
      Log:Write("s2: the key opens the store room")
    elseif Player:HasInventoryItem(Inventory.Key) then
      -- The key is in the backpack's bar, not in hand: say how to use it.
      Autotext:ShowCC("STORE_LOCKED_HOLD_KEY")
      Log:Write("s2: the store room is locked; the key is in the backpack")
    else
      Autotext:ShowCC("STORE_LOCKED")
      Log:Write("s2: the store room is locked")
    end
  end,
}

-- A coin by the candle, for the purse (the inventory's Coins counts them).
if not Flags.COIN_FOUND_FL then
  coin = AR:Overlay{ ovl = "Items", source = Rect:New(96, 0, 128, 32), onScreen = Rect:New(160, 412, 192, 444) }
  coinSpot = NamedSpot{
    name = "SPOT_COIN",
    onScreen = Rect:New(160, 412, 192, 444),
    cursor = Cursor.look.Hot,
    active = function(self) return not Flags.COIN_FOUND_FL end,
    OnDone = function(self)
      Flags.COIN_FOUND_FL = true
      VarTable.COINS_VT = VarTable.COINS_VT + 1
      coin.onScreen = Rect:New(0, 0, 0, 0)
      coin.source = Rect:New(0, 0, 0, 0)
      Autotext:ShowCC(string.format(Autotext.COIN_FOUND, VarTable.COINS_VT), false)
      Log:Write("s2: a coin by the candle; " .. VarTable.COINS_VT .. " in the purse")
    end,
  }
end

-- Once the keeper has called the gull from the shore, a click on the gulls
-- plays the other character: the gull, or the keeper again.
gullSwitch = NamedSpot{
  name = "SPOT_PLAY_OTHER",
  onScreen = Rect:New(40, 40, 200, 160),
  cursor = Cursor.look.Hot,
  active = function(self) return Flags.GULL_CALLED_FL end,
  OnDone = function(self)
    self:Reset()
    if not Flags.GULL_CALLED_FL then return end
    Player:Switch(Player.name == "Keeper" and "Gull" or "Keeper")
    Log:Write("s2: now playing " .. Player.name)
  end,
}

-- Up the stairs to the lamp room.
NamedSpot{ name = "SPOT_UP_TO_LAMP_ROOM", onScreen = Rect:New(300, 440, 500, 480), cursor = Cursor.go.Hot, scene = "s1" }

-- The window: two movie layers driven by a sheet, played again at its end.
waves = AR:Xsheet{ xsheet = "Waves", OnPause = function(self) self:Reset() end }

-- The gulls' cut-scene, once, staying on its last frame.
gulls = AR:Movie{ movie = "Gulls", onScreen = Rect:New(40, 40, 200, 160), pauseOnLastFrame = true }

Log:Write("s2 ran: the candle burns on " .. candle.frames .. " frames")
