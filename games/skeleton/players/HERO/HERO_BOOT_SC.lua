-- Runs whenever the hero becomes the player: its texts and the task list's
-- answers (the one silent sound).
PlayerInit:Create{
  switchToScene = "", switchAwayScene = "",
  autotextFile = "HeroTexts",
  taskYesSounds = "silence", taskNoSounds = "silence",
}
