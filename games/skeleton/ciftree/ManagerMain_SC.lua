-- Runs beside the scenes for the whole game.
AR:Summary{ env = "manager" }
Log:Write("ManagerMain_SC ran")
