-- The map of the coast, opened from the inventory; the map stays in the
-- backpack. A click on a place marked on it goes there; a click anywhere
-- else folds it up.
AR:Summary{ env = "keeper" }

AR:Overlay{ ovl = "CoastMap", source = Rect:New(0, 0, 320, 240), onScreen = Rect:New(240, 120, 560, 360), z = Z:Closer(2) }
AR:Text{ onScreen = Rect:New(250, 128, 420, 162), text = "MAP_WHERE", fontNum = 1, fontColor = 1,
         useBackground = true, font = { horzAlign = "left" }, z = Z:Closer(3) }

-- Each place: its mark on the map, its label beside it (with room for a
-- larger font) and the part of the label a click takes, the scene it runs,
-- the scenes that lie there and where "You are here" goes when the keeper
-- stands in one of them.
local places = {
  { text = "MAP_GALLERY", scene = "s0", mark = Rect:New(420, 230, 460, 270), label = Rect:New(462, 234, 640, 268),
    labelSpot = Rect:New(462, 234, 556, 268), scenes = { s0 = true, s1 = true, s2 = true, s3 = true, s4 = true },
    here = Rect:New(462, 272, 640, 306) },
  { text = "MAP_SHORE", scene = "s5", mark = Rect:New(284, 308, 350, 348), label = Rect:New(252, 272, 390, 306),
    labelSpot = Rect:New(252, 272, 350, 306), scenes = { s5 = true }, here = Rect:New(252, 350, 420, 384) },
}
local standing = Scene:GetStreamScene("MainStream")
for _, place in ipairs(places) do
  AR:Text{ onScreen = place.label, text = place.text, fontNum = 1, fontColor = 1, useBackground = true,
           font = { horzAlign = "left" }, z = Z:Closer(3) }
  if place.scenes[standing] then
    Log:Write("MapView: the keeper is at " .. place.text)
    AR:Text{ onScreen = place.here, text = "MAP_HERE", fontNum = 1, fontColor = 1, useBackground = true,
             font = { horzAlign = "left" }, z = Z:Closer(3), bg = Color:New(0xFF8C2020) }
  end
  for _, area in ipairs({ place.mark, place.labelSpot }) do
    AR:NavLogic{
      onScreen = area, cursor = Cursor.look.Hot, z = Z:Closer(4),
      OnDone = function(self)
        Log:Write("MapView: to " .. place.scene)
        Scene:ChangeScene("MainStream", place.scene)
        Scene:EndStream(Scene.streamName)
      end,
    }
  end
end
-- A click anywhere else folds the map up; on the land, away from the marked
-- places, the keeper first says no path leads there. The map's own picture
-- tells land (sand) from sea (blue) under the click.
local coast = Ref:New{ ref = "CoastMap" }
AR:NavLogic{
  onScreen = Rect:New(0, 0, 800, 540),
  OnDone = function(self)
    local at = Cursor.activePoint
    if at.x >= 240 and at.x < 560 and at.y >= 120 and at.y < 360 then
      local under = coast:At(Point:New(at.x - 240, at.y - 120))
      if under.r > under.b then
        Autotext:ShowCC("MAP_NO_PATH")
        Log:Write("MapView: no path leads there")
      end
    end
    Scene:EndStream(Scene.streamName)
  end,
}
Log:Write("MapView ran on " .. Scene.streamName)
