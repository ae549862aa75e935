-- Runs beside the scenes for the whole game and tells the cheat dialog how
-- the keeper is doing.
AR:Summary{ env = "keeper" }

Log:AddManager("keeper", function() return "awake" end)
Log:Write("ManagerMain_SC ran on " .. Scene.streamName)

-- The keeper's tasks live here, beside the whole game, so that their
-- completion functions last as long as the tasks: a scene asks for one with
-- "addText" and the task's name, and a loaded game gives them back.
local keeperTasks = {
  TASK_LIGHT_LAMP = function() return Flags.LAMP_LIT_FL end,
  TASK_OPEN_STORE = function() return Flags.STORE_OPEN_FL end,
  TASK_FIND_OIL = function() return Flags.LAMP_FILLED_FL or Player:HasInventoryItem(Inventory.Oil, "Keeper") end,
  TASK_FIND_MATCHES = function() return Flags.MATCHES_TAKEN_FL end,
}
if Player.name == "Keeper" then
  for task, done in pairs(keeperTasks) do Player:LoadTaskCompletion(task, done) end
end

-- A new game: the keeper, called Ada until the options say otherwise,
-- starts with the purse of three coins and the map of the coast.
if not Game.loadName and Player.name == "Keeper" then
  StrTable.KEEPER_NAME_ST = "Ada"
  VarTable.COINS_VT = 3
  Player:AddInventoryItem(Inventory.Coins, false)
  Player:AddInventoryItem(Inventory.Map, false)
end

-- A new game's gallery sets NOTHING_DONE_FL until the keeper leaves it (by
-- the tower, which clears it at once, or any other way): once the main
-- stream shows another scene, the game is worth saving.
AR:Override{
  Run = function(self)
    if Flags.NOTHING_DONE_FL and Scene:GetStreamScene("MainStream") ~= "s0" then
      Flags.NOTHING_DONE_FL = false
      Log:Write("ManagerMain_SC: the keeper has left the gallery")
    end
  end,
}

-- Esc closes the game's menu (UI_Menus), as its "Back to the game" does. (The
-- UI scene sends only from its controls: the key is taken here.)
AR:Override{
  OnKey = function(self, key)
    if key ~= Key.ESCAPE then return false end
    Message:Send("hide", "GameMenu")
    return true
  end,
}

-- The scenes tell the keeper what they see, and the keeper takes all their
-- news. (A receiver that answers false refuses the message: with DebugOutput
-- on, that is a warning in the error dialog.)
-- The task list asks too ("getValue" with a task's name) as the player
-- clicks a task's mark; a task not done yet is said in a caption, as the
-- player's "no" sound plays.
local gullTasks = { TASK_BRING_MATCHES = function() return Flags.MATCHES_FOUND_FL end }
Scene.ReceiveMessage = function(message)
  if message.action == "getValue" then
    local done = keeperTasks[message.text] or gullTasks[message.text]
    if done and not done() then
      Autotext:ShowCC("TASK_NOT_YET")
      Log:Write("ManagerMain_SC: " .. message.text .. " is not done yet")
    end
    return true
  end
  if message.action == "addText" and keeperTasks[message.text] then
    Player:AddTask(message.text, keeperTasks[message.text], "Keeper")
    Log:Write("ManagerMain_SC gave the keeper " .. message.text)
    return true
  end
  Log:Write("ManagerMain_SC heard '" .. message.text .. "' from " .. message.sender)
  return true
end
