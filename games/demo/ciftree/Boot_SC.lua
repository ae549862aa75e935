-- Boot script: the places of the game and how fast its story time runs.
EnvInit:Create{
  lighthouse = { fullName = "The Lighthouse", sceneName = "s0" },
}

BootInit:Create{
  textFiles = {},
  includeFiles = {},
  playerTimeScale = 2.5,  -- real seconds per story minute
  diagFontNum = 1,
  diagFontColor = 3,
}
