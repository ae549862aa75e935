-- The lamp room. The first visit lights the lamp and saves the game as
-- "Lamp Room"; a game loaded from that save finds the lamp lit.
AR:Summary{ env = "lighthouse" }

local lamp = Load:Data("LAMP")
if lamp then
  Log:Write("s1 found the lamp lit " .. lamp.nights .. " night(s); "
            .. "ManagerStream runs " .. Scene:GetStreamScene("ManagerStream"))
else
  Flags.LAMP_LIT_FL = true
  VarTable.nights_vt = VarTable.nights_vt + 1
  StrTable.Keeper_Name_ST = "Ada"
  Save:Data("Lamp", { nights = 1 })
  Save:Game("Lamp Room", false)
  Log:Write("s1 lit the lamp and saved Lamp Room")
end
Log:Write("s1 sees LAMP_LIT_FL " .. tostring(Flags.lamp_lit_fl) .. ", NIGHTS_VT " .. VarTable.NIGHTS_VT
          .. ", keeper " .. StrTable.KEEPER_NAME_ST)

if Message:Send("show", "ManagerMain_SC", 1, "the lamp burns", false) then
  Log:Write("s1: the keeper took the news")
end
