-- The purse, opened from the inventory: the coins counted. A click closes it.
AR:Summary{ env = "keeper" }

count = AR:Text{
  onScreen = Rect:New(250, 250, 550, 300), text = "Coins in the purse: " .. VarTable.COINS_VT, useAutotext = false,
  fontNum = 1, fontColor = 1, useBackground = true, font = { horzAlign = "left" },
}
AR:NavLogic{ onScreen = Rect:New(0, 0, 800, 480), OnDone = function(self) Scene:EndStream(Scene.streamName) end }
Log:Write("Purse ran on " .. Scene.streamName .. ": " .. VarTable.COINS_VT .. " coins")
