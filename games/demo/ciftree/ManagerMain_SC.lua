-- Runs beside the scenes for the whole game and tells the cheat dialog how
-- the keeper is doing.
AR:Summary{ env = "keeper" }

Log:AddManager("keeper", function() return "awake" end)
Log:Write("ManagerMain_SC ran on " .. Scene.streamName)

-- The scenes tell the keeper what they see, and the keeper takes all their
-- news. (A receiver that answers false refuses the message: with DebugOutput
-- on, that is a warning in the error dialog.)
Scene.ReceiveMessage = function(message)
  Log:Write("ManagerMain_SC heard '" .. message.text .. "' from " .. message.sender)
  return true
end

-- The keeper's task of opening the store room lives here, beside the whole
-- game: a new game adds it, a loaded one gives its completion back.
local function StoreOpen() return Flags.STORE_OPEN_FL end
if Player.name == "Keeper" then
  Player:AddTask("TASK_OPEN_STORE", StoreOpen)
  Player:LoadTaskCompletion("TASK_OPEN_STORE", StoreOpen)
end
