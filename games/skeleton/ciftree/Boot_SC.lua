-- Places, story time, the viewport and saved games.
EnvInit:Create{
  house = { fullName = "The House", sceneName = "Env_House" },
}
BootInit:Create{ textFiles = {}, includeFiles = {}, playerTimeScale = 1, diagFontNum = 1 }
ViewportInit:Create{
  location = Rect:New(0, 0, 800, 600),
  windowRes = Rect:New(0, 0, 800, 600),
  leftNodeHotspot = Rect:New(0, 100, 40, 500),
  rightNodeHotspot = Rect:New(760, 100, 800, 500),
  uturnNodeHotspot = Rect:New(300, 560, 500, 600),
}
LoadSaveInit:Create{
  cheatSavePrefix = "Cheat", saveExtension = "sav", defaultSaveName = "My House",
  atticExtension = "att", atticSaveName = "House", autoSaveName = "Autosave",
  savePromptFlag = "SAVE_PROMPT_FL", savePromptFlagState = false, alwaysPromptOnExit = false,
}
