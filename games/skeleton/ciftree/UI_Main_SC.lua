-- The player's UI: runs on the stream "UIStream" for the whole game; its
-- panels are made here.
AR:Summary{ env = "ui" }
Log:Write("UI_Main_SC ran")
