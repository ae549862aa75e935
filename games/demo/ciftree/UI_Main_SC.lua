-- The player's UI: it runs beside the scenes for the whole game. The sample
-- game has no panels yet.
AR:Summary{ env = "keeper" }

Log:Write("UI_Main_SC ran on " .. Scene.streamName)
