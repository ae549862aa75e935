-- Boot script: the places of the game and how fast its story time runs.
EnvInit:Create{
  lighthouse = { fullName = "The Lighthouse", sceneName = "Env_Lighthouse" },
}

BootInit:Create{
  textFiles = { "Texts", "MenuTexts", "ShoreTexts", "EndTexts" },  -- the autotext, one file each
  includeFiles = {},
  playerTimeScale = 2.5,  -- real seconds per story minute
  diagFontNum = 1,
  diagFontColor = 3,
}

-- Scenes draw in an 800 x 480 view at the top of the 800 x 600 window (its
-- saves carry 256 x 153 thumbnails); the strip below is the UI's. The node
-- hot spots are the strips at the view's left and right edges and along its
-- bottom.
ViewportInit:Create{
  location = Rect:New(0, 0, 800, 480),
  windowRes = Rect:New(0, 0, 800, 600),
  leftNodeHotspot = Rect:New(0, 60, 40, 420),
  rightNodeHotspot = Rect:New(760, 60, 800, 420),
  uturnNodeHotspot = Rect:New(300, 440, 500, 480),
}

-- The players: the keeper plays first; the gull can be played too. Each
-- player's data name names its tree beside the program ("KEEPER.DAT") and the
-- boot chunk in it ("KEEPER_BOOT_SC").
PlayersInit:Create{
  startingPlayer = "Keeper",
  characters = { Keeper = "Keeper", Gull = "Gull" },
}

-- Saved games: "<name>.sav" and the attic "Lantern.att" in the player's folder.
-- The autosave and the question "Save the game before you go?" (at the exit
-- and before a load) wait while NOTHING_DONE_FL is set: a new game that the
-- player has not yet played has nothing worth saving.
LoadSaveInit:Create{
  cheatSavePrefix = "Cheat",
  saveExtension = "sav",
  defaultSaveName = "My Lighthouse",
  atticExtension = "att",
  atticSaveName = "Lantern",
  autoSaveName = "Autosave",
  savePromptFlag = "NOTHING_DONE_FL",
  savePromptFlagState = false,
  alwaysPromptOnExit = false,
}
