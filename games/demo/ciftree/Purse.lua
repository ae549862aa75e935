-- The purse, opened from the inventory: the coins counted, beside their
-- picture in the middle of the view. A click closes it.
AR:Summary{ env = "keeper" }

AR:Overlay{ ovl = "Items", source = Rect:New(96, 0, 128, 32), onScreen = Rect:New(300, 224, 332, 256), z = Z:Closer(3) }
count = AR:Text{
  onScreen = Rect:New(344, 224, 640, 300), text = string.format(Autotext.PURSE_COUNT, VarTable.COINS_VT),
  useAutotext = false, fontNum = 1, fontColor = 1, useBackground = true, font = { horzAlign = "left" }, z = Z:Closer(3),
}
AR:NavLogic{ onScreen = Rect:New(0, 0, 800, 480), OnDone = function(self) Scene:EndStream(Scene.streamName) end }
Log:Write("Purse ran on " .. Scene.streamName .. ": " .. VarTable.COINS_VT .. " coins")
