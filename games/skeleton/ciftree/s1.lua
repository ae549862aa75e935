-- The study: counts the visits and saves the game.
AR:Summary{ env = "house" }
VarTable.VISITS_VT = VarTable.VISITS_VT + 1
Save:Game("In the Study", false)
Log:Write("s1 ran: door open " .. tostring(Flags.DOOR_OPEN_FL) .. ", visits " .. VarTable.VISITS_VT)
