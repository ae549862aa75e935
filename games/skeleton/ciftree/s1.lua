-- The study: counts the visits; its lower edge leads back to the hall.
AR:Summary{ env = "house" }
AR:Overlay{ ovl = "Study", source = Rect:New(0, 0, 800, 480), onScreen = Rect:New(0, 0, 800, 480), z = Z:Farther(0.5) }
AR:NavLogic{ onScreen = Rect:New(0, 440, 800, 480), cursor = Cursor.ring.Hot, scene = "s0" }
VarTable.VISITS_VT = VarTable.VISITS_VT + 1
Log:Write("s1 ran: door open " .. tostring(Flags.DOOR_OPEN_FL) .. ", visits " .. VarTable.VISITS_VT)
