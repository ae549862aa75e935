-- Included by the scenes: hot spots that say what they are. While the
-- pointer rests on one, its name shows in a box beside the pointer, so that
-- a player sees what can be clicked without trying every corner.
--
-- NamedSpot{ name = "SPOT_TOWER_DOOR", onScreen = Rect, ... }: `name` is an
-- autotext key; every other field goes to the hot spot (AR:NavLogic) as it
-- stands: `cursor`, `scene`, `active`, `OnDone`, ... Answers the hot spot.

local spots = {}
local shown = nil  -- the spot whose name is in the box

-- While an item's own scene lies over the view (the letter read, the purse,
-- the map), a click goes to it: no name shows.
local kItemStreams = { "INVSTR_Letter", "INVSTR_Coins", "INVSTR_Map" }
local function ItemOpen()
  for _, stream in ipairs(kItemStreams) do
    if Scene:GetStreamScene(stream) ~= "" then return true end
  end
  return false
end

local function Inside(rect, point)
  return point.x >= rect.left and point.x < rect.right and point.y >= rect.top and point.y < rect.bottom
end

local function Active(spot)
  if type(spot.active) == "function" then return spot.active(spot.hotSpot) end
  return spot.active ~= false
end

-- The box: one line of the body font, in front of the scene.
local nameBox = AR:Text{
  onScreen = Rect:New(0, 0, 400, 40), text = " ", useAutotext = false, fontNum = 1, fontColor = 1,
  useBackground = true, font = { horzAlign = "left" }, z = Z:Closer(6),
  active = function(self) return shown ~= nil end,
}

-- Below the pointer and to the right of it, moved left where the view
-- ends, and above it where the view ends below. The box is as wide as its
-- text: up to thirteen pixels a letter at the largest text size the options
-- offer, and a line up to 32 pixels high.
local kBelow, kBeside, kLetter, kLine = 22, 20, 13, 32
local function PlaceBox(point, text)
  local width = string.len(text) * kLetter
  local x, y = point.x + kBeside, point.y + kBelow
  x = math.max(8, math.min(x, Viewport.size.right - 8 - width))
  if y + kLine > Viewport.size.bottom - 4 then y = point.y - kBelow - kLine end
  nameBox.onScreen = Rect:New(x, y, x + width, y + kLine)
end

AR:Override{
  Run = function(self)
    local point = Cursor.activePoint
    local under = nil
    if not ItemOpen() then
      for _, spot in ipairs(spots) do
        if Inside(spot.onScreen, point) and Active(spot) then under = spot end
      end
    end
    if under ~= shown then
      shown = under
      if under then
        nameBox.text = Autotext[under.name] or under.name
        Log:Write("HotSpots: the pointer on " .. under.name)
      end
    end
    if shown then PlaceBox(point, nameBox.text) end
  end,
}

function NamedSpot(t)
  local fields = {}
  for key, value in pairs(t) do
    if key ~= "name" then fields[key] = value end
  end
  local spot = { name = t.name, onScreen = t.onScreen, active = t.active }
  spot.hotSpot = AR:NavLogic(fields)
  table.insert(spots, spot)
  return spot.hotSpot
end
