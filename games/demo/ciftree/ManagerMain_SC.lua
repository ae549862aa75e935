-- Runs beside the scenes for the whole game and tells the cheat dialog how
-- the keeper is doing.
AR:Summary{ env = "keeper" }

Log:AddManager("keeper", function() return "awake" end)
Log:Write("ManagerMain_SC ran on " .. Scene.streamName)
