-- Runs beside the scenes for the whole game, and again when a saved game is
-- loaded (Game.loadName is then the save's name): the place for the hero's
-- task functions, which last only as long as the script state that gave them.
AR:Summary{ env = "manager" }
Log:Write("ManagerMain_SC ran" .. (Game.loadName and " for the saved game " .. Game.loadName or ""))

local tasks = {
  TASK_OPEN_DOOR = function()
    Log:Write("asked whether the door is open: " .. tostring(Flags.DOOR_OPEN_FL))
    return Flags.DOOR_OPEN_FL
  end,
}
-- A loaded game has its tasks back, without their functions: give them again.
-- (A task the hero does not have yet is passed over.)
for name, done in pairs(tasks) do Player:LoadTaskCompletion(name, done) end

-- A scene hands out a task by its name: Message:Send("addText", "ManagerMain_SC", 0, "TASK_OPEN_DOOR", false).
Scene.ReceiveMessage = function(message)
  if message.action ~= "addText" or not tasks[message.text] then return false end
  Player:AddTask(message.text, tasks[message.text])  -- a task the hero has already stays as it is
  return true
end
