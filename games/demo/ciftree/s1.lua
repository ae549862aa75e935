-- The lamp room. The first visit lights the lamp and saves the game as
-- "Lamp Room"; a game loaded from that save finds the lamp lit.
AR:Summary{ env = "lighthouse" }

local lamp = Load:Data("LAMP")
if lamp then
  Log:Write("s1 found the lamp lit " .. lamp.nights .. " night(s); "
            .. "ManagerStream runs " .. Scene:GetStreamScene("ManagerStream"))
else
  Save:Data("Lamp", { nights = 1 })
  Save:Game("Lamp Room", false)
  Log:Write("s1 lit the lamp and saved Lamp Room")
end
