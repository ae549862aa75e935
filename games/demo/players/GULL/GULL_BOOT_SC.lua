-- The gull's boot chunk: the gull is the second player, with texts of its own.
PlayerInit:Create{
  switchToScene = "",
  switchAwayScene = "",
  autotextFile = "GullTexts",
}
