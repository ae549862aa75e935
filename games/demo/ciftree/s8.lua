-- Dawn, the end of the story: the storm is over and the ship safe on the
-- horizon. The keeper's last entry in the log appears on the page, the
-- credits roll up over the sky to THE END, and the title menu comes back:
-- when the credits are over, or at once at a click in the view. "New game"
-- there starts the story again from the gallery.
AR:Summary{ env = "lighthouse", bg = "Dawn" }

-- The ending's tune, on the music channel, again and again until a new game
-- or a loaded one stops it.
music = AR:Sound{ channel = SoundChannel.THEME, sounds = "DawnTune", loop = true, volume = 0.8 }

-- The last entry in the keeper's log, once (a game loaded at dawn has it).
if not Flags.GAME_ENDED_FL then
  Flags.GAME_ENDED_FL = true
  Player:AddJournalEntry("PAGE_LOG", "ENTRY_DAWN", "Keeper")
end

-- The entry on its page over the sea, one character every twentieth of a second.
local revealed = 0
entry = AR:Text{
  onScreen = Rect:New(200, 330, 620, 470), text = "ENTRY_DAWN", fontNum = 1, fontColor = 1,
  revealAll = false, useBackground = true, font = { horzAlign = "left" },
  active = function(self)
    while revealed < Scene.time * 20 and self:RevealNext() do revealed = revealed + 1 end
    return true
  end,
}

theEnd = AR:Text{ onScreen = Rect:New(200, 60, 600, 110), text = "THE_END", fontNum = 2, fontColor = 1,
                  active = false }

-- THE END, and the title menu over the dawn: a new game, a saved one, the
-- options or the way out (UI_Menus); it stays until one of them is taken.
local ended = false
local function BackToTitle()
  if ended then return end
  ended = true
  theEnd.active = true
  credits.active = false
  -- The menu stands alone over the dawn: at the larger text sizes the
  -- entry's box is larger than the menu and would show round it.
  entry.active = false
  Message:Send("show", "TitleMenu")
  Log:Write("s8: THE END; back to the title menu")
end

-- The credits roll up through the sky at the right; once they are gone,
-- THE END stands alone a few seconds before the menu comes.
local creditsGone = nil
credits = AR:Text{
  onScreen = Rect:New(560, 24, 784, 204), text = "END_CREDITS", fontNum = 1, fontColor = 1,
  yOffset = 180, yVelocity = -30, font = { horzAlign = "center", wrap = true },
  OnDone = function(self)
    creditsGone = Scene.time
    theEnd.active = true
    Log:Write("s8: the credits are over")
  end,
}
AR:Override{
  Run = function(self)
    if creditsGone and Scene.time >= creditsGone + 4 then BackToTitle() end
  end,
}

-- A click in the view goes to the title menu at once; not in the dawn's
-- first moment, so that the clicks of a player hurrying through the passage
-- do not go on through the dawn and on to the menu's buttons.
local kSettle = 0.75  -- seconds
AR:NavLogic{ onScreen = Viewport.size, active = function(self) return Scene.time >= kSettle end,
             OnDone = function(self) BackToTitle() end }

Log:Write("s8: dawn; the game has ended")
