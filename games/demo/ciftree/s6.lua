-- The gulls' nest high on the cliff, the gull's own scene: the keeper's
-- whistle makes the gull the player here. Shiny things lie in the nest,
-- among them the keeper's matchbox; the lighthouse stands far off on the
-- left, and the gull flies there to drop the box on the gallery, which makes
-- the keeper the player again. Other gulls circle over the sea below.
AR:Summary{ env = "lighthouse" }

-- Hot spots that name themselves under the pointer.
Scene:Include("HotSpots")

nestView = AR:Overlay{ ovl = "Nest", source = Rect:New(0, 0, 800, 480), onScreen = Rect:New(0, 0, 800, 480),
                       z = Z:Farther(0.5) }

-- Two gulls circle below, seen from above: each beats its wings (three
-- pictures of "GullTop") while a transformer carries it round a circle over
-- the sea, turned along its way.
local function CirclingGull(phase, radius, seconds)
  local gull = AR:AnimOverlay{
    ovl = "GullTop", onScreen = Rect:New(0, 0, 48, 40),
    sources = { Rect:New(0, 0, 48, 40), Rect:New(48, 0, 96, 40), Rect:New(96, 0, 144, 40), Rect:New(48, 0, 96, 40) },
    fps = 6, loop = true,
  }
  local flight = AR:Transformer{ sinLerp = false }
  flight:PushTranslation("out", radius - 24, -20)  -- the gull's middle on the circle, its beak ahead
  flight:PushRotation("round", phase)
  flight:PushTranslation("sea", 190, 400)
  flight:Attach(gull)
  flight:Blend("round", seconds, phase + 2 * math.pi)
  function flight:roundDone()
    self.round = self.round - 2 * math.pi
    self:Blend("round", seconds, self.round + 2 * math.pi)
  end
  return gull, flight
end
gullA, flightA = CirclingGull(0, 80, 9)
gullB, flightB = CirclingGull(math.pi, 55, 7)

-- A third gull glides high over the sea from right to left, rising and
-- dipping on the wind: its way is a path of timed waypoints, and a timer
-- reads the place for each frame and starts the glide again at its end.
glidePath = Path:New{
  { time = 0, x = 780, y = 70 },
  { time = 4, x = 600, y = 110 },
  { time = 8, x = 430, y = 60 },
  { time = 12, x = 300, y = 95 },
}
glider = AR:AnimOverlay{
  ovl = "GullTop", onScreen = Rect:New(780, 70, 828, 110),
  sources = { Rect:New(0, 0, 48, 40), Rect:New(48, 0, 96, 40), Rect:New(96, 0, 144, 40), Rect:New(48, 0, 96, 40) },
  fps = 4, loop = true,
}
glide = AR:Timer{
  duration = glidePath.time,
  Run = function(self, t)
    local at = glidePath:GetInterpolants(t * glidePath.time, false)
    local x, y = math.floor(at.x + 0.5), math.floor(at.y + 0.5)
    glider.onScreen = Rect:New(x, y, x + 48, y + 40)
  end,
  OnDone = function(self) self:Reset() end,
}
Log:Write("s6: a gull glides along " .. glidePath.count .. " waypoints in " .. glidePath.time .. " seconds")

cries = AR:Sound{ channel = SoundChannel.FX2, sounds = "GullCry", volume = 0.6, useCC = false }

-- The gull's task and its journal, from its first visit on. The task's
-- completion function lives with this scene, so it is given again on
-- every visit (and when a saved game starts the scene).
local function Fetched() return Flags.MATCHES_FOUND_FL end
if Player.name == "Gull" then
  Player:AddTask("TASK_BRING_MATCHES", Fetched)
  Player:LoadTaskCompletion("TASK_BRING_MATCHES", Fetched)
  Player:AddJournalEntry("PAGE_GULL", "ENTRY_GULL_WOKEN")
end

-- The keeper's matchbox among the shiny things, until the gull takes it.
box = AR:Overlay{ ovl = "Items", source = Rect:New(224, 0, 256, 32), onScreen = Rect:New(496, 318, 528, 350),
                  active = function(self) return not Flags.MATCHES_FOUND_FL end }
boxSpot = NamedSpot{
  name = "SPOT_GULL_MATCHBOX",
  onScreen = Rect:New(496, 318, 528, 350), cursor = Cursor.look.Hot,
  active = function(self) return not Flags.MATCHES_FOUND_FL end,
  OnDone = function(self)
    Flags.MATCHES_FOUND_FL = true
    Player:AddInventoryItem(Inventory.Matches, false)
    Player:AddJournalEntry("PAGE_GULL", "ENTRY_GULL_FOUND_MATCHES")
    Autotext:ShowCC("GULL_TAKES_MATCHES")
    Log:Write("s6: " .. Player.name .. " takes the matchbox")
  end,
}

-- The lighthouse far off, and its label in the corner above it (clear of
-- the panels the player's bar opens): the gull flies there with the box,
-- drops it on the gallery and the keeper plays on, up there.
flyLabel = AR:Text{
  onScreen = Rect:New(16, 24, 280, 60), text = "NEST_FLY", fontNum = 1, fontColor = 1,
  useBackground = true, font = { horzAlign = "left" },
}
fly = NamedSpot{
  name = "SPOT_FLY",
  onScreen = Rect:New(16, 24, 224, 300), cursor = Cursor.go.Hot,
  OnDone = function(self)
    if not Player:HasInventoryItem(Inventory.Matches) then
      Autotext:ShowCC("GULL_NEEDS_MATCHES")
      self:Reset()
      return
    end
    Cursor.currentInv = nil  -- a box held on the cursor goes back to the beak first
    Player:Switch("Keeper")
    if Player.name ~= "Keeper" then
      self:Reset()
      return
    end
    Player:RemoveInventoryItem(Inventory.Matches, "Gull")
    Flags.MATCHES_DROPPED_FL = true
    -- The keeper's journal says what happened while the gull flew.
    Player:AddJournalEntry("PAGE_LOG", "ENTRY_MATCHES_DROPPED")
    Log:Write("s6: the matchbox dropped on the gallery; now playing " .. Player.name)
    Scene:ChangeScene("MainStream", "s0")
  end,
}

if Player.name == "Gull" and not Flags.MATCHES_FOUND_FL then welcome = Autotext:ShowCC("GULL_ARRIVES") end
Log:Write("s6 ran as " .. Player.name .. ": matches found " .. tostring(Flags.MATCHES_FOUND_FL))
