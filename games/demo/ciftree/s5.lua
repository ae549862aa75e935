-- The shore at the foot of the tower, a panorama of six views (the movie
-- "Shore"): the surf in front (view 0), the cliff with the gulls' nest high
-- up to the left (view 1), the tower's door to the right (view 5). The
-- keeper calls a gull to the nest; the gull is played from there (s6).
shore = AR:Summary{ env = "lighthouse", bg = "Shore", wrap = true }

-- Hot spots that name themselves under the pointer; a click on a node strip
-- turns one view.
Scene:Include("HotSpots")
Scene:Include("Panorama")
OneViewAtATime(shore)

-- The surf, all the time the shore is shown.
surf = AR:Sound{ channel = SoundChannel.AMBIENT2, sounds = "Surf", loop = true, volume = 0.7, useCC = false }

-- Now and then the gulls cry up on the cliff.
cry = AR:Sound{ channel = SoundChannel.FX2, sounds = "GullCry", active = false, volume = 0.6, useCC = false }
cries = AR:Timer{ minDuration = 5, maxDuration = 9,
                  OnDone = function(self) cry:Reset() cry.active = true self:Reset() end }

local kNestView, kTowerView = 1, 5

-- The keeper's line at the cliff, then the whistle; once it has died away
-- the gull is played, in its nest.
local calling = false
whistle = AR:Sound{
  channel = SoundChannel.FX1, sounds = "Whistle", active = false,
  OnDone = function(self)
    Cursor.currentInv = nil  -- whatever the keeper held goes back into the backpack
    Player:Switch("Gull")
    Log:Write("s5: the gull answers; now playing " .. Player.name)
    if Player.name == "Gull" then Scene:ChangeScene("MainStream", "s6") end
    calling = false
  end,
}
line = AR:Sound{
  channel = SoundChannel.NPCVOICE, sounds = "KeeperNest", active = false,
  OnDone = function(self)
    -- The gull has done its part once the matches lie on the gallery.
    if Flags.MATCHES_DROPPED_FL then
      calling = false
      return
    end
    Flags.GULL_CALLED_FL = true
    Player:AddJournalEntry("PAGE_LOG", "ENTRY_GULL_CALLED")
    whistle.active = true
  end,
}
nest = NamedSpot{
  name = "SPOT_NEST",
  onScreen = Rect:New(520, 70, 640, 130), cursor = Cursor.look.Hot,
  active = function(self) return shore.frame == kNestView end,
  OnDone = function(self)
    if not calling then
      calling = true
      line:Reset()
      line.active = true
      Log:Write("s5: the keeper looks up at the nest")
    end
    self:Reset()
  end,
}

-- Back up the tower to the gallery.
door = NamedSpot{
  name = "SPOT_UP_THE_TOWER",
  onScreen = Rect:New(370, 250, 430, 350), cursor = Cursor.go.Hot, scene = "s0",
  active = function(self) return shore.frame == kTowerView end,
}

welcome = Autotext:ShowCC("SHORE_WELCOME")
-- Still not called after a while: where the nest is, and what the old
-- keeper's logbook said about gulls.
if not Flags.GULL_CALLED_FL then
  AR:Timer{ duration = 15, OnDone = function(self)
    if calling or Flags.GULL_CALLED_FL then return end
    Autotext:ShowCC("SHORE_HINT")
    Log:Write("s5: where the nest is, said")
  end }
end
Log:Write("s5 ran: the gull called " .. tostring(Flags.GULL_CALLED_FL))
