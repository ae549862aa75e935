-- The map of the coast, opened from the inventory; the map stays in the
-- backpack. A click folds it up.
AR:Summary{ env = "keeper" }

AR:Overlay{ ovl = "Lighthouse", source = Rect:New(0, 0, 320, 240), onScreen = Rect:New(240, 150, 560, 390), z = Z:Closer(2) }
AR:NavLogic{ onScreen = Rect:New(0, 0, 800, 480), OnDone = function(self) Scene:EndStream(Scene.streamName) end }
Log:Write("MapView ran on " .. Scene.streamName)
