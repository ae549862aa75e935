-- The keeper's boot chunk, run whenever the keeper becomes the player: the
-- keeper's texts and the task list's answers. The sample game has no player
-- UI scenes yet.
PlayerInit:Create{
  switchToScene = "",
  switchAwayScene = "",
  autotextFile = "KeeperTexts",
  taskYesSounds = "silence",
  taskNoSounds = { "KeeperNotYet" },
}
