-- Runs beside the scenes for the whole game and tells the cheat dialog how
-- the keeper is doing.
AR:Summary{ env = "keeper" }

Log:AddManager("keeper", function() return "awake" end)
Log:Write("ManagerMain_SC ran on " .. Scene.streamName)

-- The scenes tell the keeper what they see; the keeper answers only news of
-- the lamp.
Scene.ReceiveMessage = function(message)
  Log:Write("ManagerMain_SC heard '" .. message.text .. "' from " .. message.sender)
  return message.action == "show"
end
