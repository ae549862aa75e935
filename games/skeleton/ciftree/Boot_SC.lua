-- Places, texts, story time, the viewport, the player and saved games.
EnvInit:Create{
  house = { fullName = "The House", sceneName = "Env_House" },
}
BootInit:Create{ textFiles = { "Texts" }, includeFiles = {}, playerTimeScale = 1, diagFontNum = 1, diagFontColor = 1 }
-- Scenes draw in an 800 x 480 view (saves then carry the 256 x 153 picture
-- the save and load dialogs show); the strip below is the UI's.
ViewportInit:Create{
  location = Rect:New(0, 0, 800, 480),
  windowRes = Rect:New(0, 0, 800, 600),
  leftNodeHotspot = Rect:New(0, 60, 40, 420),
  rightNodeHotspot = Rect:New(760, 60, 800, 420),
  uturnNodeHotspot = Rect:New(300, 440, 500, 480),
}
-- The inventory belongs to a player: one player, "Hero", whose data are
-- HERO.DAT beside the program (its boot chunk HERO_BOOT_SC and its texts).
PlayersInit:Create{ startingPlayer = "Hero", characters = { Hero = "Hero" } }
LoadSaveInit:Create{
  cheatSavePrefix = "Cheat", saveExtension = "sav", defaultSaveName = "My House",
  atticExtension = "att", atticSaveName = "House", autoSaveName = "Autosave",
  savePromptFlag = "SAVE_PROMPT_FL", savePromptFlagState = false, alwaysPromptOnExit = false,
}
