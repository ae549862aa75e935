-- The gull's boot chunk: the gull is the second player, with texts of its
-- own. The keeper's whistle at the shore makes the gull the player, in its
-- nest (s6); flying to the gallery makes the keeper the player again.
PlayerInit:Create{
  switchToScene = "",
  switchAwayScene = "",
  autotextFile = "GullTexts",
  taskYesSounds = "GullCry",
  taskNoSounds = { "silence" },
}
