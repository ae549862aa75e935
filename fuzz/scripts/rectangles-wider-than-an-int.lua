-- frames 10
-- Rectangles whose edges are ints but whose width or height is not, given
-- to every object that draws or emits from one: each is refused with a
-- script error naming its field. Last, a particle stage whose Emit answers
-- one: the fatal error of the script's own stage, not a finding (it used to
-- stop the frames).
summary = AR:Summary{ env = 'lighthouse' }
O, B, S, J, P, C = {}, {}, {}, {}, {}, {}
local function try(f, ...) pcall(f, ...) Fuzz:Check() end
local wide = Rect:New(-2000000000, 0, 2000000000, 10)
local tall = Rect:New(0, -2000000000, 10, 2000000000)
local door = Rect:New(0, 0, 60, 140)
O[1] = AR:Overlay{ ovl = 'Door', source = door, onScreen = Rect:New(340, 180, 400, 320) }
O[2] = AR:Text{ onScreen = Rect:New(60, 330, 460, 450), text = 'Fuzz text', useAutotext = false, fontNum = 1 }
O[3] = AR:AnimOverlay{ ovl = 'Candle', onScreen = Rect:New(120, 380, 152, 444), sources = { Rect:New(0, 0, 32, 64) } }
O[4] = AR:Movie{ movie = 'Gulls', onScreen = Rect:New(40, 40, 200, 160) }
O[5] = AR:Particle{ ovl = 'Sparks', frequency = 30, life = 1 }
for _, r in ipairs({ wide, tall }) do
  try(function() AR:Overlay{ ovl = 'Door', source = r, onScreen = door } end)
  try(function() AR:Overlay{ ovl = 'Door', source = door, onScreen = { door, r } } end)
  try(function() O[1].onScreen = r end)
  try(function() O[1].source = r end)
  try(function() AR:Text{ onScreen = r, text = 'x', useAutotext = false } end)
  try(function() O[2].onScreen = r end)
  try(function() O[3].sources = { r } end)
  try(function() O[3].onScreen = r end)
  try(function() O[4].onScreen = r end)
  try(function() O[4].source = r end)
  try(function() O[5]:AddSources('st1', { r }) end)
  try(function() P[1] = Panel:Regular{ save = false } P[1]:AddBg{ name = 'FuzzPanel1', onScreen = r } end)
  try(function() P[2] = Panel:Regular{ save = false } P[2]:AddBg{ name = 'FuzzPanel2', onScreen = door } end)
  try(function() P[2]:AddButton{ name = 'FuzzCtl1', onScreen = r } end)
  try(function() P[2]:AddButton{ name = 'FuzzCtl2', onScreen = door, overlay = { ovl = 'Door', source = r } } end)
end
-- A placement of the table form spoiled after it was set is skipped.
local places = { door }
O[1].onScreen = places
places[1].right = 2000000000
try(function() O[5]:AddScript('st2', { Emit = function(slot)
  return Vector:New(0, 0, 0), Vector:New(0, -30, 0), 0, 1, Color:New(255, 255, 255, 255), wide
end }) end)
